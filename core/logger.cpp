// Coded messages: formatting, the program log and the message table.
// The bridge library compiles this file too: keep it free of Qt and Python.
#include "core/logger.h"

#include <initializer_list>
#include <utility>

#include "core/encoding.h"
#include "core/globals.h"
#include "platform/errstrings.h"
#include "platform/localtime.h"
#include "platform/paths.h"
#include "platform/placeholders.h"
#include "platform/trace.h"

// Turns a message code and two texts into a line with the time of day, and stores it in the
// program log and, for LogMessage() alone, in messageList. Both logging functions get their line
// from messageText(), which looks the code up in messageTable and falls back on ErrStr() when it
// is not there. buildMessageTable() empties the log and fills the table, so a new log path has to
// be set before it runs, and a message logged earlier takes the fallback. The settings, the table
// and the list are process-wide globals.
std::string FillPlaceholders(const std::string& templ, const std::string& first,
                             const std::string& second)
{
    return orv::fillPlaceholders(templ, first, second);
}

namespace {
// Holds only the last message's lines: kept open and rewritten in place, so a
// message costs microseconds rather than a disk flush. Never destroyed, so
// messages logged at exit still find it.
orv::RewrittenTrace& debugTrace()
{
    // Built at the first call, so a message logged while another source file's static objects are
    // being set up finds it ready too.
    static orv::RewrittenTrace* trace = new orv::RewrittenTrace;
    return *trace;
}

// The text of one coded message; the debug trace holds its lines.
std::string messageText(const std::string& code, const std::string& first, const std::string& second)
{
    std::string deb;

    // Kept in a named variable because its c_str() pointer is used here and again for ErrStr()
    // below, and is valid only as long as the string lives.
    const std::wstring wcode = Utf8ToWString(code);
    const wchar_t* format = GetFormat(wcode.c_str());
    // The table is searched by the text GetFormat() returns, not by code itself. A null result
    // gives an empty key, which is none of the codes buildMessageTable() enters, so such a message
    // ends in the fallback branch.
    const std::string key = WStringToUtf8(format ? std::wstring(format) : std::wstring());
    const auto entry = messageTable.find(key);
    deb += key;
    // The trace shows whether the lookup succeeded: a found key FE002 leaves the line "FE002 1",
    // an unknown one ends in 0.
    deb += entry != messageTable.end() ? " 1\n" : " 0\n";

    std::string text;
    if (entry != messageTable.end()) {
        // The first placeholder takes first and later ones take second, so the order of the
        // arguments has to follow the wording of the template. PE015 has two places and uses both
        // texts; FE001 has one, and whatever is passed as second does not appear.
        text = FillPlaceholders(entry->second, first, second);
    } else {
        constexpr int kSize = 1000;
        // Zero-filled, so that the text is empty if ErrStr() writes nothing. With kSize at 1000
        // the fallback text holds at most 999 characters, as the last place is kept for the
        // terminator.
        wchar_t buffer[kSize] = {};
        const std::wstring wfirst = Utf8ToWString(first);
        const std::wstring wsecond = Utf8ToWString(second);
        ErrStr(buffer, kSize, wcode.c_str(), wfirst.c_str(), wsecond.c_str());
        // The wstring made on the next line reads up to the first zero, and without one it would
        // run past the array. A text that filled all 1000 places loses its last character here.
        buffer[kSize - 1] = L'\0';
        text = WStringToUtf8(std::wstring(buffer));
        // Set in this branch alone: a code found in the table leaves the earlier value standing.
        // It receives the code as the caller passed it, not the key used for the lookup.
        if (lastMessageCode)
            *lastMessageCode = code;
        // Only a failed lookup records the arguments and the code in the trace, since the key on
        // its first line may be empty and would then not tell which message was meant.
        deb += text + " " + first + " " + second + " " + code + "\n";
    }
    // The path is joined anew for each message, because logPath starts as a placeholder that
    // start-up replaces.
    debugTrace().rewrite(orv::joinPath(logPath, "loggerDeb.txt"), deb);
    // The time goes before table texts and fallback texts alike. MessageWithoutTime() depends on
    // this form, eight characters and one blank, so the two have to change together.
    return orv::timeOfDay() + " " + text;
}
} // namespace

// Joins both parts into one text because FE002 has a single placeholder: LogUnwritten() passes the
// result as first and leaves second empty. With no reason known the path stands alone, without a
// dangling " : ".
std::string WithCause(const std::string& path, const std::string& why)
{
    return why.empty() ? path : path + " : " + why;
}

// Adds exactly one entry to messageList on each call, as its last. LogUnwritten() relies on that
// when it takes size() - 1 as the index of the line it has just logged, so nothing may be pushed
// after the line here.
void LogMessage(std::string code, std::string first, std::string second)
{
    // Opened for each message and closed on return, so a path given to setProgramLogPath() takes
    // effect with the next message. The true keeps the earlier lines; buildMessageTable() passes
    // false to empty the file.
    orv::TraceWriter log(programLogPath, true);
    std::string line = messageText(code, first, second);
    log << line << "\n";
    // Comes after the write to the log, since the move leaves line without its text. Without a
    // list the message still reaches the log file.
    if (messageList)
        messageList->push_back(std::move(line));
}

// Leaves messageList alone, but still goes through messageText(): a warning replaces the debug
// trace like any message, and one with an unknown code also sets lastMessageCode.
void LogWarning(std::string code, std::string first, std::string second)
{
    orv::TraceWriter log(programLogPath, true);
    log << messageText(code, first, second) << "\n";
}

// Only stores the path. The file is opened by the next message or by buildMessageTable(), and the
// lines already written stay in the file named before.
void setProgramLogPath(std::string path) { programLogPath = std::move(path); }

std::string GetMessageAt(int index)
{
    // The null test has to come first, as the size test dereferences the list. With three entries
    // the indexes 0 to 2 pass, while -1 and 3 give an empty text. After buildMessageTable() entry
    // 0 is the opening line, so the first message logged from then on is entry 1.
    if (!messageList || index < 0 || static_cast<std::size_t>(index) >= messageList->size())
        return std::string();
    return (*messageList)[static_cast<std::size_t>(index)];
}

// "12:34:56 File opened" becomes "File opened". Only the two colons and the blank are tested, not
// the digits. The size test keeps the reads of line[2], line[5] and line[8] within the text, and
// also means that a time with nothing behind it is returned unchanged.
std::string MessageWithoutTime(const std::string& line)
{
    // "hh:mm:ss " as messageText writes it.
    const bool timed = line.size() > 9 && line[2] == ':' && line[5] == ':' && line[8] == ' ';
    // Nine is the eight characters of the time and the blank after them. The opening line from
    // buildMessageTable() carries no time and so comes back whole.
    return timed ? line.substr(9) : line;
}

// Starts the log, the list and the table together. The writer stands in a block of its own, so the
// emptied file is closed again before the rest runs. Indexes into messageList count from 0 again
// afterwards, so call this before any caller keeps one.
void buildMessageTable()
{
    { orv::TraceWriter empty(programLogPath, false); }
    if (messageList) {
        // Cleared in place rather than replaced by a new list, because the scripting bridge holds
        // on to this address for the whole run.
        messageList->clear();
        // Goes into the list alone, not into the log file, so the list starts with one entry while
        // the log starts empty. Code that watches the list for growth has to take its first size
        // after this point.
        messageList->push_back("Журнал работы программы начат");
    }

    // One code, one text: a code is never assigned twice.
    static const std::initializer_list<std::pair<const char*, const char*>> kTable = {
        {"PS001", "The program is running in interface mode"},
        {"PS002", "The program is running in console mode"},
        {"PS003", "Program state% s"},
        {"PS004", "Program state% s"},
        {"PS005", "Program state% s"},
        {"PS006", "Program state% s"},
        {"PS007", "Program state% s"},
        {"PS008", "Program state% s"},
        {"PS009", "Program state% s"},
        {"PS010", "Program state% s"},
        {"PS011", "Program state% s"},
        {"PS012", "Program state% s"},
        {"PS013", "Program state% s"},
        {"PS014", "Program state% s"},
        {"PS015", "Program state% s"},
        {"LE001", "Library% s loaded successfully"},
        {"ER001", "Interface error% s"},
        {"ER002", "Interface error% s"},
        {"ER003", "Interface error% s"},
        {"ER004", "Interface error% s"},
        {"ER005", "Interface error% s"},
        {"ER006", "Model error% s"},
        {"ER007", "Model error% s"},
        {"ER008", "Model error% s"},
        {"ER009", "Model error% s"},
        {"ER010", "Model error% s"},
        {"ER011", "The viewer % s could not be started : % s"},
        {"PE001", "Error while reading source data% s"},
        {"PE002", "Error while writing output data% s"},
        {"PE003", "Source data processing completed successfully"},
        {"PE004", "Error while processing source data% s"},
        {"PE005", "Error while reading source data : An error occurred in the Python interpreter while processing macros \n Error text : % s"},
        {"PE006", "Error while reading source data : There was an attempt to override the shared variable% s in the TaskID - % s block"},
        {"PE007", "Error while reading source data : There was an attempt to override the generic function% s in the TaskID - % s block"},
        {"PE008", "Error during operation of the edit_info() function\nError text : % s"},
        {"PE009", "Error during operation of the edit_proof() function \nError text : % s"},
        {"PE016", "Error while processing inline expression\nError text% s"},
        {"PE010", "Validation of macro values failed.\nError text : % s"},
        {"PE011", "Error when reading source data : Incorrect type name ptype - % s% s"},
        {"PE012", "Error when reading source data : Incorrect type name mtype - % s% s"},
        {"PE013", "Error when reading source data : The ref value does not match the type % s - % s"},
        {"PE014", "Error when reading source data : The value of ref % s is not specified% s"},
        {"PE015", "Error when reading source data : Reference error % s is set incorrectly - % s"},
        {"PE022", "Macro variable % s of the mbat block is not defined"},
        {"PE024", "Handler % s is not configured"},
        {"PE025", "The name % s cannot be part of a file path"},
        {"PE026", "Incorrect block number % s"},
        {"PE027", "The file of the calculation % s is no longer open"},
        {"PE028", "The dynamic template % s could not be expanded : % s"},
        {"PE029", "The handler % s failed : % s"},
        {"PE030", "The batch % s failed in run % s"},
        {"PE031", "The calculation % s failed while its data files were written"},
        {"PE032", "The calculation % s failed before its data files were written"},
        {"PE034", "A math line of the file % s failed : % s"},
        {"PE035", "Error during operation of the % s function\nError text : % s"},
        {"PE036", "Error when reading source data : The type line of % s has a field it cannot take - % s"},
        {"PE033", "The batch % s stopped before any run : the data files of run % s"},
        {"PE017", "Handler parameter % s has no macro value% s"},
        {"PE018", "Error while running the handler command"},
        {"PE019", "Error : incorrect assignment of a handler with the line % s in the @proc block"},
        {"PE020", "Duplicate file % s cannot be created"},
        {"PE021", "The default handler % s is missing in the @proc block"},
        {"PE023", "An error occurred while running Python \nError text : % s"},
        {"PE100", "An unhandled exception was thrown and the program will terminate. \nError message : % s"},
        {"DE001", "Model preparation error% s"},
        {"DE002", "Model preparation error% s"},
        {"GE001", "Model preparation error% s"},
        {"VE001", "Model preparation error% s"},
        {"AE001", "An error occurred while running orvAPI : % s"},
        {"ME001", "Variable value% s is not set% s"},
        {"ME002", "Variable value% s is not a number% s"},
        {"ME003", "Invalid inline expression% s"},
        {"ME004", "Incorrect variable type% s% s"},
        {"ME005", "The int macro % s takes whole numbers : % s"},
        {"FE001", "Unable to open file % s"},
        {"FE002", "Unable to write file % s"},
        {"FE004", "Files cannot be saved into the program folder : % s"},
        {"FE005", "Example files cannot be saved in place : % s"},
        {"FE006", "File % s is % s text and is not read : Orvell reads UTF-8 text. Save it as UTF-8 (Windows Notepad: File > Save As, Encoding UTF-8) and open it again"},
        {"PF001", "The result file _property.txt was not found"},
        {"PF002", "Error while reading the result file % s"},
        {"PF003", "The batch block is missing"},
        {"PF004", "The batch plan gives no iteration"},
        {"PF005", "Invalid line in the batch plan : % s"},
        {"PF006", "Nothing to show for the request % s"},
        {"PF007", "Reason given by the processor : % s"},
        {"PF008", "The batch plan gives the enum % s a value that is none of its choices : % s"},
        {"PF020", "The run cannot write its log into the log folder % s (% s) : the processor was not started. Choose a log folder the program can write into in Settings"},
        {"PF009", "The batch plan sets % s, which is no macro of the file : % s"},
        {"HE001", "Syntax file : style % s is not defined"},
        {"HE002", "Syntax file : block type % s is not defined"},
        {"HE003", "Syntax file : literal % s is not defined"},
        {"HE004", "Syntax file : block type % s is defined twice"},
        {"HE005", "Syntax file : literal % s is defined twice"},
        {"HE006", "Syntax file : style % s is defined twice"},
        {"HE007", "Syntax file : pattern of literal % s is not a valid regular expression"},
        {"HE000", "Syntax highlighting errors :\n% s"},
        {"HE100", "Syntax file must hold at least two blocks"},
        {"HE101", "Synatax file block %s is incorrect"},
        {"IE001", "@if expression error : macro parameter missing"},
        {"IE002", "@if expression error : value parameter missing"},
        {"IE003", "@if expression error : missing or unreadable operator parameter operator=% s : the operators are < > «=» «!=» «>=» «<=», those holding = written between « and »% s"},
        {"IE004", "@if expression error : Macro variable% s is missing"},
        {"IE005", "@if expression error : Closing @endif block missing"},
        {"IE006", "@include expression error : File or lib parameters are missing"},
        {"IE007", "@include error : File % s is not available"},
        {"IE008", "@include error : File % s is incorrect"},
        {"IE009", "The configuration file % s could not be read : % s"},
        {"IE010", "Processor % s : iMaxFiles % s is above 100 and is read as 100"},
        {"IE011", "Initialization of the configuration file failed with an error.\nThe following are not available for work\n - Handlers\n - Viewers"},
        {"IE012", "@include error : line % s is read as a directive (@if, @endif, @label or @include), which an included file must not hold : % s"},
        {"IE013", "@include error : line % s is read as an Orvell block line or a comment-block mark, which an included file must not hold : % s"},
        {"PM001", "New file dialog closed"},
        {"PM002", "Opening file % s"},
        {"PM102", "File opened"},
        {"PM003", "Saving file % s"},
        {"PM004", "File % s saved"},
        {"PM005", "Settings window opened"},
        {"PM006", "Progress% s"},
        {"PM007", "Progress% s"},
        {"PM008", "Progress% s"},
        {"PM009", "Progress% s"},
        {"PM010", "File duplication editor opened"},
        {"PM011", "Duplication of file % s has started"},
        {"PM012", "Progress% s"},
        {"PM111", "File duplication completed"},
        {"PM013", "File cloning editor opened"},
        {"PM014", "Started cloning file % s"},
        {"PM015", "Progress% s"},
        {"PM114", "File cloning completed"},
        {"PM016", "Processing started with handler % s"},
        {"PM116", "Processing finished"},
        {"PM017", "Batch processing of % s started with handler % s"},
        {"PM018", "Batch iteration % s started"},
        {"PM118", "Batch iteration % s finished"},
        {"PM117", "Batch processing finished"},
        {"PM019", "Packet processing started"},
        {"PM119", "Packet processing finished"},
        {"PM121", "Batch processing completed"},
        {"PM020", "Copying file % s"},
        {"PM021", "The calculation % s was stopped at the user's request"},
        {"PM022", "The batch % s was stopped at the user's request in % s"},
        {"PM023", "% s is not possible while % s is being calculated"},
        {"PM120", "Highlight symbols reloaded"},
        {"SE001", "Incorrect text font value. A size is a whole number of pixels from 6 to 99, or 0 for the default size"},
        {"SE002", "Incorrect window font value. A size is a whole number of pixels from 6 to 99, or 0 for the default size"},
        {"SE004", "Incorrect session path % s : % s"},
        {"SE005", "Incorrect log path % s : % s"},
        {"SE003", "Incorrect size scale value. Values between 0.1 and 10 are supported"},
        {"SE006", "Setting % s is not saved : its line is missing in % s"},
        {"SE007", "Language % s is not available"},
        {"SE008", "Incorrect Orvell data block name : % s"},
        {"SE009", "Incorrect comm reference"},
        {"SE010", "Incorrect info task"},
        {"SE011", "Warning : the comment mark cuts Python code or a quoted value in line % s : % s"},
        {"SE012", "The text font size iFontSize : % s in % s is not 0 or a size from 6 to 99 : this launch uses the default 20, the file is left as it is"},
        {"SE013", "The window font size iWindowFontSize : % s in % s is not 0 or a size from 6 to 99 : this launch uses the default 20, the file is left as it is"},
        {"SE014", "The size scale rSizeScale : % s in % s is not a number above 0 and at most 10 : this launch uses the default 1, the file is left as it is"},
    };
    // Stores the templates with their placeholders unfilled; messageText() fills them for each
    // message. Assigning by key lets the function run again without harm, since the same codes
    // just receive the same texts.
    for (const auto& [code, templ] : kTable)
        messageTable[code] = templ;
}
