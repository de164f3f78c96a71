// The dictionaries the program ships: they load cleanly, name their language
// the way start-up reads it, and hold the keys the windows ask for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Localizer.h"

namespace {

// The keys are matched as spelled, so forms like actionOpeb and menuDulication have to stay as
// they are unless the dictionaries and the code asking for them change together. A key added or
// removed here also needs the count in the test below adjusted.
const std::vector<std::wstring> kMainWindowKeys = {
    L"menuFile", L"actionNew", L"actionNewTip", L"actionOpeb", L"actionOpebTip", L"actionOpen_Example",
    L"actionOpen_ExampleTip", L"actionLast_File", L"actionLast_FileTip", L"actionSave_File", L"actionSave_FileTip",
    L"actionSave_as", L"actionSave_asTip", L"actionSettings", L"actionSettingsTip", L"actionExit",
    L"menuRecent_Files", L"menuDulication", L"actionDuplicate_File", L"actionDuplicate_FileTip",
    L"actionDuplicate", L"actionDuplicateTip", L"actionClone_File", L"actionClone_FileTip", L"actionClone",
    L"actionCloneTip", L"actionShow", L"actionShowTip", L"menuCalculation", L"actioncalcl", L"actioncalclTip",
    L"actionPacket", L"actionPacketTip", L"actionOptimum", L"actionOptimumTip", L"menuResults",
    L"actionProperties", L"actionPropertiesTip", L"actionGraphic", L"actionGraphicTip", L"actionImage",
    L"actionImageTip", L"actionViewers_2", L"actionViewers_2Tip", L"actionReports", L"actionReportsTip",
    L"menuDebug", L"actionWork", L"actionWorkTip", L"actionDebug_1", L"actionDebug_1Tip", L"actionDebug_2",
    L"actionDebug_2Tip", L"actionDebug_3", L"actionDebug_3Tip", L"menuHighlight", L"actionStatic",
    L"actionStaticTip", L"actionDynamic", L"actionDynamicTip", L"menuHelp", L"actionProcessors",
    L"actionProcessorsTip", L"actionViewers", L"actionViewersTip", L"actionDocumentation",
    L"actionDocumentationTip", L"actionApi", L"actionApiTip", L"actionRound", L"actionRoundTip",
    L"actionHighlight_check", L"actionHighlight_checkTip", L"actionAbout", L"actionAboutTip", L"copyText",
    L"pasteText", L"cutText", L"undoAction", L"redoAction", L"reloadAction"};

// The same holds for spellings such as pv_Tittle and vc_calcelButton. The length of this list is
// not checked, so a key lost from it would go unnoticed.
const std::vector<std::wstring> kWindowKeys = {
    L"hw", L"msg_ProcessDone", L"msg_ProcessFail", L"msg_StopRun", L"msg_NoFile", L"msg_NoFileOp", L"msg_NoProcessor",
    L"msg_NoSession", L"msg_Exception", L"mw_TittleClone", L"mw_startClone", L"mw_TittleDuplicate",
    L"mw_startDuplicate", L"mw_modelLabel", L"mw_checkButton", L"mw_processButton", L"mw_processPButton",
    L"mw_cancelButton", L"mw_edit_proofLabel", L"mw_edit_infoLabel", L"mw_macroLabel", L"nm", L"vl", L"cm",
    L"pv_Tittle", L"pv_graphButton", L"pv_infoButton", L"pv_multyCheck", L"pv_propertyCheck", L"pv_sizeCheck",
    L"pv_timeCheck", L"pv_variablesCheck", L"pv_propertyLabel", L"pv_sessionLabel", L"vc_Tittle",
    L"vc_sessionLabel", L"vc_packetLabel", L"vc_viewerLabel", L"vc_okButton", L"vc_calcelButton", L"gr_Tittle",
    L"gr_numberedButton", L"gr_propertyButton", L"gr_graphLabel", L"gr_plotGraph", L"gr_plotProp",
    L"gr_propertyLabel", L"gr_sessionLabel", L"iv_Tittle", L"iv_imageLabel", L"iv_sessionLabel",
    L"iv_resultLabel", L"repv_Tittle", L"repv_cancelButton", L"repv_viewButton", L"repv_sessionLabel",
    L"repv_reportLabel", L"sv_Tittle", L"sv_setLabel", L"sv_defaultButton", L"sv_LangParam", L"sv_TFontParam",
    L"sv_WFontParam", L"sv_SizeParam", L"sv_SessionPathParam", L"sv_LogPathParam", L"sv_LaunchCat",
    L"round_Tittle", L"round_intButton", L"round_realButton", L"round_expButton", L"round_stdButton",
    L"round_absErrLabel", L"round_appValLabel", L"round_edValLabel", L"round_inputFormLabel",
    L"round_inputLabel", L"round_paramLabel", L"round_relLabel", L"round_resFormLabel", L"round_resLabel",
    L"round_roundLabel", L"round_valDigLabel"};

} // namespace

// For each language the test reads the first line as raw bytes, loads the file through the
// exported interface, switches to the language and then asks for each key of both lists.
TEST(ShippedDictionaries, LoadCleanlyWithEveryWindowKey)
{
    // Guards the list itself: a key dropped by mistake would otherwise only make the test weaker.
    ASSERT_EQ(kMainWindowKeys.size(), 81u);
    struct Lang {
        const char* file;
        std::wstring id;
        std::string firstLine; // start-up maps the second word to the first
        std::wstring menuFile;
    };
    for (const Lang& lang : std::vector<Lang>{
             {"en.txt", L"en", "en English", L"File"},
             {"ru.txt", L"ru", "ru \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", L"\u0424\u0430\u0439\u043B"}}) {
        SCOPED_TRACE(lang.file);
        // The file is read as bytes, and getline removes only the \n. The comparison below
        // therefore also fails on a byte order mark at the start or on a \r at the end of the
        // first line.
        std::ifstream in(std::string(ORVELL_LANG_DIR) + "/" + lang.file, std::ios::binary);
        std::string first;
        ASSERT_TRUE(std::getline(in, first));
        EXPECT_EQ(first, lang.firstLine);

        // The error count is shared between the languages, so it starts from zero for each. The
        // check at the end of the loop then covers the loading, the switch and the lookups of this
        // language alone.
        ClearErrors();
        // Widening character by character is enough here because the file names are plain ASCII.
        const std::wstring file(lang.file, lang.file + std::char_traits<char>::length(lang.file));
        // The lookups below make no sense without the dictionary, so a failure ends the test, and
        // a language later in the list is then not tried.
        ASSERT_EQ(LoadDictionary(ORVELL_LANG_DIR_W, file.c_str()), 0);
        ASSERT_EQ(UseLanguage(lang.id.c_str()), 0);
        EXPECT_STREQ(LANG(L"menuFile"), lang.menuFile.c_str());
        // Looping over the two addresses avoids copying the lists. The result of LANG is wrapped
        // in a std::wstring so that the texts are compared, not the pointers.
        for (const auto* keys : {&kMainWindowKeys, &kWindowKeys})
            for (const std::wstring& key : *keys)
                EXPECT_NE(std::wstring(LANG(key.c_str())), L"") << std::string(key.begin(), key.end());
        EXPECT_EQ(GetErrorsCount(), 0);
    }
}
