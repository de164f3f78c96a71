// Embedded interpreter start, the module calls of text expansion and the module runner.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "macro/pyengine.h"

#include "core/encoding.h"
#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "macro/sourcelines.h"
#include "platform/heap.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/threadkick.h"
#include "platform/trace.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

bool startedHere = false;

// ---- The watch over Python that runs long.
// The watchdog thread touches only the atomics and Py_AddPendingCall, which
// needs neither the interpreter lock nor a thread state; everything else
// runs on the thread that runs Python.
using Clock = std::chrono::steady_clock;
// Written by the Python thread only; the watchdog reads them.
std::atomic<int> callDepth{0};
std::atomic<unsigned> callSerial{0};
// When the watchdog first saw the outer call numbered sinceSerial: the hot
// path of short calls never reads the clock.
std::atomic<Clock::rep> callSince{0};
std::atomic<unsigned> sinceSerial{0};
std::atomic<bool> pendingPosted{false};
std::atomic<bool> stopStands{false};
// Calls of the program's own scripts (the charts) that the watch leaves alone.
std::atomic<int> unwatched{0};

orv::PythonWatch theWatch;
bool watchCalled = false;   // running() was called during this outer call
bool inWatch = false;
double stoppedAfter = 0;
// The inline expression being evaluated and the file's line it stands in
// (0 when unknown), for a stop or an error inside it.
const std::string* currentExpression = nullptr;
int currentExpressionLine = 0;

constexpr auto kTick = std::chrono::milliseconds(100);
// A call shorter than this never reaches the host.
constexpr double kFirstWatch = 0.2;

double secondsRunning()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch() - Clock::duration(callSince.load()))
        .count();
}

std::string trimmed(const std::string& text)
{
    const std::size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos)
        return std::string();
    return text.substr(from, text.find_last_not_of(" \t\r") - from + 1);
}

std::string cutText(std::string text)
{
    if (text.size() > 100)
        text = text.substr(0, 100) + "...";
    return text;
}

std::string fileOfIndex(int file)
{
    if (file < 0 || static_cast<std::size_t>(file) >= fileTable.size())
        return std::string();
    const std::string name = tabFileName(file);
    return name.empty() ? orv::fileName(fileTable[static_cast<std::size_t>(file)].path) : name;
}

// "at line N of inc.txt: text" for a line an @include brought in; "" for
// another number.
std::string includedLinePlace(int number)
{
    std::string path, shown;
    int line = 0;
    if (!IncludedLine(number, path, shown, line))
        return std::string();
    std::vector<std::string> lines;
    std::string text;
    if (readDeckLines(path, lines) && static_cast<std::size_t>(line) <= lines.size())
        text = ": " + cutText(trimmed(lines[static_cast<std::size_t>(line) - 1]));
    return "at line " + std::to_string(line) + " of " + shown + text;
}

// "at line N of deck: text" for line fileLine of an open file, or of the
// file an @include brought it from; "" when there is no such line.
std::string fileLinePlace(int file, int fileLine)
{
    if (fileLine < 0)
        return includedLinePlace(fileLine);
    const std::string deckName = fileOfIndex(file);
    if (deckName.empty() || fileLine < 1)
        return std::string();
    const std::string& text = fileTable[static_cast<std::size_t>(file)].text;
    std::size_t from = byteOrderMarkSize(text);
    for (int n = 1; n < fileLine; ++n) {
        from = text.find('\n', from);
        if (from == std::string::npos)
            return std::string();
        ++from;
    }
    if (from >= text.size())
        return std::string();
    const std::size_t end = text.find('\n', from);
    const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    return "at line " + std::to_string(fileLine) + " of " + deckName + ": " + cutText(trimmed(line));
}

// The file's line that line of the generated module at path came from, as
// the module was written (never looked up by its text); "" for a line no
// line of an open file gave.
std::string mappedPlace(const std::string& path, int line)
{
    int file = -1, fileLine = 0;
    return ModuleSourceLine(orv::fileName(path), line, file, fileLine) ? fileLinePlace(file, fileLine) : std::string();
}

// A module written from the file in this launch's scripts folder.
bool isGeneratedModule(const std::string& path)
{
    const std::string folder = generatedScriptsFolder();
    return !folder.empty() && path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// Calls visit(frame) from the innermost frame outwards until it returns true;
// says whether one did.
template <class Visit>
bool findFrame(Visit visit)
{
    PyFrameObject* frame = PyEval_GetFrame(); // borrowed
    Py_XINCREF(frame);
    bool found = false;
    while (frame && !found) {
        found = visit(frame);
        PyFrameObject* back = PyFrame_GetBack(frame);
        Py_DECREF(frame);
        frame = back;
    }
    Py_XDECREF(frame);
    return found;
}

// Where a frame of a generated module was: the file's line it came from
// when it came from one (kept as the module was written, never looked up by
// its text); "" for a frame of another file.
std::string whereInModule(const std::string& path, int line, const std::string& function)
{
    if (!isGeneratedModule(path))
        return std::string();
    std::string place = mappedPlace(path, line);
    if (!place.empty())
        return place;
    const std::string module = orv::fileName(path);
    std::vector<std::string> moduleLines;
    {
        orv::LineReader reader(path);
        for (std::string l; reader.isOpen() && reader.next(l);)
            moduleLines.push_back(l);
    }
    std::string where = "in " + function + "() at line " + std::to_string(line) + " of the generated " + module;
    if (line > 0 && static_cast<std::size_t>(line) <= moduleLines.size())
        where += ": " + cutText(trimmed(moduleLines[static_cast<std::size_t>(line) - 1]));
    return where;
}

std::string unicodeText(PyObject* o)
{
    const char* utf8 = o && PyUnicode_Check(o) ? PyUnicode_AsUTF8(o) : nullptr;
    if (!utf8)
        PyErr_Clear();
    return utf8 ? utf8 : "";
}

// Where the inline expression being evaluated stands: "at line N of deck:
// text", or "in the expression {...} of deck" when its line is unknown; ""
// without a file.
std::string expressionErrorPlace()
{
    const int file = CKelApi::CurrentFile();
    const std::string deck = fileOfIndex(file);
    if (!currentExpression || deck.empty())
        return std::string();
    const std::string place = fileLinePlace(file, currentExpressionLine);
    return place.empty() ? "in the expression {" + cutText(trimmed(*currentExpression)) + "} of " + deck : place;
}

// "at line N of deck: text" for the pending error, from its innermost frame
// in a generated module (or a syntax error's own place there) that came
// from a line of the file, else the inline expression being evaluated; ""
// otherwise. The error stays pending.
std::string errorPlace()
{
    if (!PyErr_Occurred())
        return std::string();
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    // Frames of generated modules, outermost first; a syntax error's place last.
    std::vector<std::pair<std::string, long>> frames;
    const auto keep = [&](std::string path, long line) {
        if (isGeneratedModule(path))
            frames.emplace_back(std::move(path), line);
    };
    for (auto* t = reinterpret_cast<PyTracebackObject*>(tb); t; t = t->tb_next) {
        PyCodeObject* code = PyFrame_GetCode(t->tb_frame);
        keep(unicodeText(code->co_filename), t->tb_lineno);
        Py_DECREF(code);
    }
    if (value && PyErr_GivenExceptionMatches(value, PyExc_SyntaxError)) {
        PyObject* file = PyObject_GetAttrString(value, "filename");
        PyObject* line = PyObject_GetAttrString(value, "lineno");
        if (file && line && PyLong_Check(line))
            keep(unicodeText(file), PyLong_AsLong(line));
        Py_XDECREF(file);
        Py_XDECREF(line);
    }
    PyErr_Clear();
    // The innermost one a line of the file gave.
    std::string place;
    for (auto f = frames.rbegin(); f != frames.rend() && place.empty(); ++f)
        place = mappedPlace(f->first, static_cast<int>(f->second));
    if (place.empty())
        place = expressionErrorPlace();
    PyErr_Restore(type, value, tb);
    return place;
}

// " at line N of deck" for the inline expression being evaluated, the line
// it stands in; " of deck" when that is unknown, "" without a file.
std::string expressionPlace()
{
    const int file = CKelApi::CurrentFile();
    const std::string deck = fileOfIndex(file);
    if (deck.empty())
        return std::string();
    if (currentExpressionLine > 0)
        return " at line " + std::to_string(currentExpressionLine) + " of " + deck;
    std::string path, shown;
    int line = 0;
    if (IncludedLine(currentExpressionLine, path, shown, line))
        return " at line " + std::to_string(line) + " of " + shown;
    return " of " + deck;
}

// Where Python was: the innermost frame of a generated module, or the inline
// expression itself.
std::string whereStopped()
{
    std::string where;
    findFrame([&where](PyFrameObject* frame) {
        PyCodeObject* code = PyFrame_GetCode(frame);
        const std::string path = unicodeText(code->co_filename);
        const std::string function = unicodeText(code->co_name);
        Py_DECREF(code);
        if (path == "<string>" && currentExpression) {
            where = "in the expression {" + cutText(trimmed(*currentExpression)) + "}" + expressionPlace();
        } else {
            where = whereInModule(path, PyFrame_GetLineNumber(frame), function);
        }
        return !where.empty();
    });
    return where;
}

std::string stopText()
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, stoppedAfter, std::chars_format::fixed, 1).ptr;
    const std::string seconds(digits, end);
    const std::string where = whereStopped();
    return std::string("Python was stopped at your request after ") + seconds + " s" +
        (where.empty() ? std::string() : ", " + where);
}

// After a stop, every line the file's code comes to raises again, so that
// an "except" around the loop cannot keep it going; taken off when the call
// ends.
bool stopTracing = false;

// What the stop says, worked out where it met Python.
std::string stopMessage;

// Python that the host would start while a watched call waits for it (a
// widget's signal as the stop box takes the focus) runs inside that call's
// pending call, where the watch never gets a turn again: it is refused at its
// first line instead.
int refusedCalls = 0;
constexpr const char* kBusyText =
    "Python is busy: the Python that runs now must end or be stopped before other Python starts";

// A call that starts while the stop stands fails at its first bytecode,
// whatever code that is.
bool failCallStart = false;

// A frame of a module generated from the file, or of the inline expression
// being evaluated.
bool isFilesOwnCode(PyFrameObject* frame)
{
    PyCodeObject* code = PyFrame_GetCode(frame);
    const std::string path = unicodeText(code->co_filename);
    Py_DECREF(code);
    return path == "<string>" ? currentExpression != nullptr : isGeneratedModule(path);
}

// The file's code is still on the stack: a library loop it called that
// swallows the stop is stopped again, while the machinery that runs once the
// stop has left the file's code (an import's lock release) is not.
bool filesCodeRunning()
{
    return findFrame(isFilesOwnCode);
}

int stopTrace(PyObject*, PyFrameObject* frame, int what, PyObject*)
{
    if (refusedCalls > 0 && (what == PyTrace_CALL || what == PyTrace_LINE)) {
        PyErr_SetString(PyExc_RuntimeError, kBusyText);
        return -1;
    }
    if (!stopStands.load() || callDepth.load() == 0 || (what != PyTrace_LINE && what != PyTrace_CALL) || !frame)
        return 0;
    // Only in the file's own code: the machinery around it unwinds as usual.
    if (!isFilesOwnCode(frame))
        return 0;
    PyErr_SetString(PyExc_KeyboardInterrupt, stopMessage.c_str());
    return -1;
}

// Run by the interpreter between bytecodes. A stop raises in the running
// code; a stop that stands raises again while the file's code runs, so an
// "except:" cannot keep the loop going.
int onPending(void*)
{
    pendingPosted = false;
    if (callDepth.load() == 0 || inWatch)
        return 0;
    if (!stopStands.load()) {
        if (sinceSerial.load() != callSerial.load())
            return 0;
        const double seconds = secondsRunning();
        if (!theWatch.running || seconds < kFirstWatch)
            return 0;
        inWatch = true;
        watchCalled = true;
        bool stop = false;
        try {
            stop = theWatch.running(seconds);
        } catch (...) {
        }
        inWatch = false;
        if (!stop)
            return 0;
        stopStands = true;
        stoppedAfter = seconds;
        stopMessage = stopText();
    } else if (!std::exchange(failCallStart, false) && !filesCodeRunning()) {
        return 0;
    }
    if (!stopTracing) {
        stopTracing = true;
        PyEval_SetTrace(stopTrace, nullptr);
    }
    PyErr_SetString(PyExc_KeyboardInterrupt, stopMessage.c_str());
    return -1;
}

// The signal whose no-op handler wakes the interpreter: Python 3.11 runs a
// call added from another thread only once something breaks into its
// evaluation on its own thread, and a signal delivered to that thread does.
// 0 while none is installed.
std::atomic<int> kickSignal{0};
std::atomic<orv::ThreadKick*> kickTarget{nullptr};

PyObject* kickHandler(PyObject*, PyObject*) { Py_RETURN_NONE; }
PyMethodDef kickDef = {"orvell_watch_kick", kickHandler, METH_VARARGS, nullptr};

// On the thread that runs Python, once. The signal restarts the system calls
// it meets there.
void installKick()
{
    static bool tried = false;
    if (tried)
        return;
    tried = true;
    PyObject* signal = PyImport_ImportModule("signal");
    PyObject* number = signal ? PyObject_GetAttrString(signal, "SIGUSR2") : nullptr;
    PyObject* handler = number ? PyCFunction_New(&kickDef, nullptr) : nullptr;
    PyObject* done = handler ? PyObject_CallMethod(signal, "signal", "OO", number, handler) : nullptr;
    PyObject* restart = done ? PyObject_CallMethod(signal, "siginterrupt", "OO", number, Py_False) : nullptr;
    const long n = restart ? PyLong_AsLong(number) : 0;
    Py_XDECREF(restart);
    Py_XDECREF(done);
    Py_XDECREF(handler);
    Py_XDECREF(number);
    Py_XDECREF(signal);
    PyErr_Clear();
    if (n <= 0)
        return;
    static orv::ThreadKick pythonThread;
    kickTarget = &pythonThread;
    kickSignal = static_cast<int>(n);
}

void postPending()
{
    if (pendingPosted.exchange(true))
        return;
    if (Py_AddPendingCall(onPending, nullptr) != 0) {
        pendingPosted = false;
        return;
    }
    const int signum = kickSignal.load();
    if (const orv::ThreadKick* target = kickTarget.load(); target && signum > 0)
        target->send(signum);
}

class Watchdog {
public:
    ~Watchdog() { stop(); }
    void start()
    {
        if (thread_.joinable())
            return;
        quit_ = false;
        thread_ = std::thread([this] { loop(); });
    }
    void stop()
    {
        if (!thread_.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        unsigned seen = 0;
        bool seeing = false;
        while (!wake_.wait_for(lock, kTick, [this] { return quit_; })) {
            if (callDepth.load() == 0 || unwatched.load() > 0) {
                seeing = false;
                continue;
            }
            const unsigned serial = callSerial.load();
            if (!seeing || serial != seen) {
                // A call not seen before: timed from now.
                seeing = true;
                seen = serial;
                callSince = Clock::now().time_since_epoch().count();
                sinceSerial = serial;
            }
            if (stopStands.load() || secondsRunning() >= kFirstWatch)
                postPending();
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
};

Watchdog watchdog;

// A generated module taken out of the module cache: its functions and its
// globals hold each other, so only a full collection frees them. Python's
// own thresholds count the objects made, not the code and constants such a
// module holds, and may leave the modules of hundreds of runs waiting.
bool modulesDropped = false;

// A full collection looks at every object alive, and a file that imports a
// large package (numpy, matplotlib) has hundreds of thousands: once per
// batch run that cost more than the run's own Python. So what survives a
// collection is set aside (gc.freeze) and later ones look only at what came
// since. Not while a generated module brought in since lives on (the file's
// own during a batch): set aside, it could only be freed by putting
// everything back (gc.unfreeze) and collecting it all, which a module that
// lived through a freeze does need when dropped. Everything is put back and
// collected every kThawEvery collections too, so that nothing set aside
// that has died since waits long.
constexpr unsigned kThawEvery = 256;
unsigned freezes = 0;
unsigned sinceThaw = 0;
// Nothing is set aside yet: the first collection sets aside what survives it
// as one after a thaw does, even while the file's own module lives (a batch
// run right after the file's first parse).
bool thawNeeded = true;
// The freeze count when each generated module now loaded was brought in.
std::unordered_map<std::string, unsigned>& loadedAt()
{
    static auto* modules = new std::unordered_map<std::string, unsigned>();
    return *modules;
}

// gc.name(); a pending error stays as it was.
void callGc(const char* name)
{
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyObject* gc = PyImport_ImportModule("gc");
    PyObject* r = gc ? PyObject_CallMethod(gc, name, nullptr) : nullptr;
    Py_XDECREF(r);
    Py_XDECREF(gc);
    PyErr_Clear();
    PyErr_Restore(type, value, tb);
}

void noteLoaded(const std::string& name) { loadedAt()[name] = freezes; }

void noteDropped(const std::string& name)
{
    modulesDropped = true;
    const auto at = loadedAt().find(name);
    if (at == loadedAt().end() || at->second != freezes)
        thawNeeded = true;
    if (at != loadedAt().end())
        loadedAt().erase(at);
}

// Frees what the dropped modules held, once the outer call has ended.
void collectDroppedModules()
{
    if (!modulesDropped || !Py_IsInitialized())
        return;
    modulesDropped = false;
    const bool thaw = thawNeeded || ++sinceThaw >= kThawEvery;
    if (thaw) {
        callGc("unfreeze");
        thawNeeded = false;
        sinceThaw = 0;
    }
    PyGC_Collect();
    const bool youngModule = std::any_of(loadedAt().begin(), loadedAt().end(),
                                         [](const auto& m) { return m.second == freezes; });
    if (thaw || !youngModule) {
        callGc("freeze");
        ++freezes;
    }
}

// One call of this engine into Python; the outer one is what the watch times.
class CallScope {
public:
    CallScope() : counted_(Py_IsInitialized() != 0)
    {
        // Without an interpreter there is nothing to watch.
        if (!counted_)
            return;
        const int depth = callDepth.load(std::memory_order_relaxed);
        if (depth != 0) {
            callDepth.store(depth + 1, std::memory_order_relaxed);
            if (inWatch) {
                refused_ = true;
                ++refusedCalls;
                PyEval_SetTrace(stopTrace, nullptr);
            }
            return;
        }
        callSerial.store(callSerial.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        watchCalled = false;
        if (theWatch.running)
            installKick();
        callDepth.store(1, std::memory_order_release);
        // A stop that stands fails this call at its first bytecode.
        if (stopStands.load()) {
            failCallStart = true;
            postPending();
        }
    }
    ~CallScope()
    {
        if (!counted_)
            return;
        const int depth = callDepth.load(std::memory_order_relaxed) - 1;
        callDepth.store(depth, std::memory_order_release);
        if (refused_ && --refusedCalls == 0 && !stopTracing)
            PyEval_SetTrace(nullptr, nullptr);
        if (depth != 0)
            return;
        failCallStart = false;
        if (stopTracing) {
            stopTracing = false;
            PyEval_SetTrace(nullptr, nullptr);
        }
        collectDroppedModules();
        if (!watchCalled)
            return;
        watchCalled = false;
        if (theWatch.ended)
            theWatch.ended();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    bool counted_;
    bool refused_ = false;
};

// The one place that edits sys.path. The program folder's "scripts" (the
// shipped chart scripts) stays on it; this launch's generated modules come
// first, so an import or reload of one never finds another launch's file of
// the same name. A script or an argv update may have moved it: it is put
// back in front before every generated module is brought in.
void putScriptsOnPath()
{
    PyObject* path = PySys_GetObject("path"); // borrowed
    if (!path || !PyList_Check(path))
        return;
    const std::string shipped = orv::joinPath(programDir, "scripts");
    const std::string generated = generatedScriptsFolder();
    if (shipped != generated) {
        PyObject* entry = PyUnicode_FromString(shipped.c_str());
        const int has = entry ? PySequence_Contains(path, entry) : -1;
        if (has == 0)
            PyList_Append(path, entry);
        Py_XDECREF(entry);
        PyErr_Clear();
    }
    PyObject* own = PyUnicode_FromString(generated.c_str());
    if (!own) {
        PyErr_Clear();
        return;
    }
    // An entry that is not a text compares unequal, its error cleared.
    const auto isOwn = [own](PyObject* item) {
        const int same = PyObject_RichCompareBool(item, own, Py_EQ);
        if (same < 0)
            PyErr_Clear();
        return same == 1;
    };
    if (PyList_GET_SIZE(path) > 0 && isOwn(PyList_GET_ITEM(path, 0))) {
        Py_DECREF(own);
        return;
    }
    // Later copies are dropped, so the list does not grow call by call.
    for (Py_ssize_t i = PyList_GET_SIZE(path) - 1; i >= 0; --i)
        if (isOwn(PyList_GET_ITEM(path, i)))
            PySequence_DelItem(path, i);
    PyList_Insert(path, 0, own);
    Py_DECREF(own);
    PyErr_Clear();
}

void invalidateImportCaches()
{
    PyObject* importlib = PyImport_ImportModule("importlib");
    if (importlib) {
        PyObject* r = PyObject_CallMethod(importlib, "invalidate_caches", nullptr);
        Py_XDECREF(r);
        Py_DECREF(importlib);
    }
    PyErr_Clear();
}

// How a module is brought in: as imported (a module imported before does not
// run again), or afresh: its current file run in a namespace of its own, so
// no name a former text bound outlives it (a reload keeps the old globals).
enum class ModuleLoad { Import, Afresh };

void dropFromModules(const std::string& name)
{
    PyObject* modules = PyImport_GetModuleDict(); // borrowed
    if (!PyDict_GetItemString(modules, name.c_str()))
        return;
    if (PyDict_DelItemString(modules, name.c_str()) != 0)
        PyErr_Clear();
    else
        noteDropped(name);
}

// The one import helper. A new reference, or nullptr with the Python error
// pending; *ranBefore tells that the module had been brought in before.
PyObject* loadModule(const std::string& name, ModuleLoad how, bool* ranBefore = nullptr)
{
    const bool cached = PyDict_GetItemString(PyImport_GetModuleDict(), name.c_str()) != nullptr;
    if (ranBefore)
        *ranBefore = cached;
    if (how == ModuleLoad::Afresh) {
        putScriptsOnPath();
        // The folder was just written: its cached listing may not show it.
        invalidateImportCaches();
        dropFromModules(name);
    }
    PyObject* text = PyUnicode_FromString(name.c_str());
    PyObject* mod = text ? PyImport_Import(text) : nullptr;
    Py_XDECREF(text);
    if (mod && (!cached || how == ModuleLoad::Afresh))
        noteLoaded(name);
    return mod;
}

} // namespace

bool pyStarted() { return Py_IsInitialized() != 0; }

void pyInit()
{
    if (Py_IsInitialized())
        return;
    orv::TraceWriter trace(orv::joinPath(logPath, "pyInit.txt"), false);
    orv::makeFolder(orv::joinPath(programDir, "logs"));
    orv::StderrRedirect redirect(orv::joinPath(programDir, "logs/stderr0.txt"));
    if (!redirect.ok())
        trace.line("ERR ERR");
    trace.line("INIT");

    CKelApi api;
    CKelApi::SyncFD(FD, spareText, lineDelimiter);
    CKelApi::SyncMACRO(macrores);
    CKelApi::SyncLOGS(lastMessageCode, messageList);
    trace.line("LINKED");

    if (PyImport_AppendInittab("orvAPI", CKelApi::PyInit_orvAPI) != 0) {
        trace.line("INITTAB FAILED");
        return;
    }
    // Every batch run compiles a module of the file's code (hundreds of kB
    // for a file of thousands of math lines) and frees it when the run ends.
    // With the C library's defaults the heap's freed top then goes back to
    // the system, and the next run takes the same megabytes again page by
    // page; kept, the runs reuse them and memory stays at one run's need.
    // These are the ceilings the library's own adaptive thresholds reach.
    if (!orv::keepFreedHeap(std::size_t{64} << 20, std::size_t{32} << 20))
        trace.line("HEAP THRESHOLDS REFUSED");

    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.use_environment = 0;
    config.user_site_directory = 0;
    config.install_signal_handlers = 0;
    // Generated modules are rewritten and reloaded within one second; a
    // cached .pyc of the same size would run stale code.
    config.write_bytecode = 0;
    PyStatus status = PyConfig_SetString(&config, &config.program_name, L"/usr/bin/python3");
    if (!PyStatus_Exception(status))
        status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        trace.line(std::string("PYTHON START FAILED ") + (status.err_msg ? status.err_msg : ""));
        return;
    }
    startedHere = true;
    putScriptsOnPath();
}

void PythonInterpreter::start()
{
    pyInit();
    started_ = true;
}

PythonInterpreter::~PythonInterpreter()
{
    if (atEnd_ != AtEnd::Finalize || !started_ || !startedHere || !Py_IsInitialized())
        return;
    orv::FlushErrorStreams();
    // No call is asked for once the interpreter is gone.
    watchdog.stop();
    // What was set aside is finalized with the rest.
    callGc("unfreeze");
    Py_FinalizeEx();
    startedHere = false;
}

void ForgetModule(const std::string& name)
{
    if (!Py_IsInitialized())
        return;
    dropFromModules(name);
    // Inside a call, its end frees it.
    if (callDepth.load() == 0)
        collectDroppedModules();
}

PyObject* RunScriptModule(const std::string& name)
{
    const CallScope call;
    return loadModule(name, ModuleLoad::Afresh);
}

bool CallModuleFunction(PyObject* module, const std::string& function)
{
    const CallScope call;
    PyObject* func = module ? PyObject_GetAttrString(module, function.c_str()) : nullptr;
    PyObject* result = func ? PyObject_CallObject(func, nullptr) : nullptr;
    Py_XDECREF(func);
    if (!result)
        return false;
    Py_DECREF(result);
    return true;
}

namespace {

std::string capturedReport()
{
    std::string text = orv::CapturePythonError(orv::joinPath(programDir, "logs/stderr0.txt"));
    return text.empty() ? std::string("Python error\n") : text;
}

} // namespace

bool RunScriptModuleReport(const std::string& name, std::string& error)
{
    if (!Py_IsInitialized()) {
        error = "Python is not available\n";
        return false;
    }
    PyObject* mod = RunScriptModule(name);
    if (!mod) {
        error = capturedReport();
        return false;
    }
    Py_DECREF(mod);
    return true;
}

bool CallModuleText(const std::string& module, const std::string& function, std::string& result,
                    std::string& error)
{
    if (!Py_IsInitialized()) {
        error = "Python is not available\n";
        return false;
    }
    PyObject* mod = PyDict_GetItemString(PyImport_GetModuleDict(), module.c_str()); // borrowed
    if (!mod) {
        error = "module " + module + " is not loaded\n";
        return false;
    }
    const CallScope call;
    PyObject* fn = PyObject_GetAttrString(mod, function.c_str());
    if (!fn) {
        error = capturedReport();
        return false;
    }
    PyObject* r = PyObject_CallNoArgs(fn);
    Py_DECREF(fn);
    if (!r) {
        error = capturedReport();
        return false;
    }
    if (!PyUnicode_Check(r)) {
        error = function + "() returned no text\n";
        Py_DECREF(r);
        return false;
    }
    const char* utf8 = PyUnicode_AsUTF8(r);
    if (!utf8) {
        Py_DECREF(r);
        error = capturedReport();
        return false;
    }
    result = utf8;
    Py_DECREF(r);
    return true;
}

PyObject* PythonLoad(std::string module, std::vector<std::string>* argv)
{
    if (!Py_IsInitialized()) {
        LogMessage("PE008", "Python interpreter is not started", "");
        return nullptr;
    }
    orv::StderrRedirect redirect(orv::joinPath(logPath, "stderr" + module + ".txt"));
    const std::string tracePath = orv::joinPath(logPath, "PythonLoad" + module + ".txt");
    orv::TraceWriter trace(tracePath, true);
    {
        orv::TraceWriter deb(orv::joinPath(logPath, "debtest.txt"), false);
        deb.line(tracePath);
        deb.line(trace.isOpen() ? "1" : "0");
    }
    trace.line("\n\nSTART: " + module);

    if (argv) {
        for (const std::string& a : *argv)
            trace.line(a);
        for (std::size_t k = 0; k < argv->size(); ++k)
            (*argv)[k] = "model" + std::to_string(k + 1) + "=" + (*argv)[k];
        orv::SetPythonArgv(*argv, trace);
    }

    const CallScope call;
    PyObject* mod = loadModule(module, ModuleLoad::Import);
    if (mod) {
        trace.line("BASE");
        return mod;
    }
    std::string text = orv::CapturePythonError(orv::joinPath(programDir, "logs/stderr" + module + ".txt"));
    LogMessage("PE008", text, "");
    return Py_BuildValue("i", 0);
}

namespace {

std::string failedCall(bool appendAll)
{
    std::string text = orv::CapturePythonError(orv::joinPath(programDir, "logs/stderr.txt"),
                                               appendAll ? orv::joinPath(programDir, "logs/stdErrAll.txt") : std::string());
    LogMessage("PE023", text, "");
    return "NULL";
}

} // namespace

std::string PythonMeth(PyObject* module, std::string function, std::vector<std::string>* args)
{
    if (!Py_IsInitialized()) {
        LogMessage("PE023", "Python interpreter is not started", "");
        return "NULL";
    }
    const std::string tracePath = orv::joinPath(logPath, "PythonMeth.txt");
    {
        orv::TraceWriter deb(orv::joinPath(logPath, "debtest.txt"), false);
        deb.line(tracePath);
    }
    orv::TraceWriter trace(tracePath, true);
    trace.line("PRE FUNC");
    const CallScope call;
    if (!module) {
        PyErr_SetString(PyExc_AttributeError, "no module was imported");
        return failedCall(false);
    }
    PyObject* func = PyObject_GetAttrString(module, function.c_str());
    if (!func)
        return failedCall(false);
    trace.line("FUNC");
    PyObject* tuple = static_cast<PyObject*>(orv::PyTextTuple(args));
    trace.line("ARGS CREATED: ");
    PyObject* result = tuple ? PyObject_CallObject(func, tuple) : nullptr;
    Py_XDECREF(tuple);
    Py_DECREF(func);
    if (!result) {
        trace.line("NO RESULT MODULE IMPORTED");
        return failedCall(true);
    }
    trace.line("RESULT");
    std::string text = orv::PyObjectText(result);
    Py_DECREF(result);
    trace.line("DONE: " + text);
    return text;
}

void PythonRelease(PyObject* object)
{
    if (object && Py_IsInitialized())
        Py_DECREF(object);
}

namespace {

// An expression compiled once, with its text as inline_eval's local "line".
struct CompiledExpression {
    PyObject* code;
    PyObject* text;
};

// Compiled expressions by text; code objects do not depend on the module.
// An entry costs about 700 bytes; the bound holds the expressions of the
// decks a user runs, while texts that change from run to run (lines a
// script writes) never pile up past a few megabytes.
constexpr std::size_t kCachedExpressions = 8192;
std::unordered_map<std::string, CompiledExpression>& codeCache()
{
    static auto* cache = new std::unordered_map<std::string, CompiledExpression>();
    return *cache;
}

bool sameAttribute(PyObject* a, PyObject* b, const char* name)
{
    PyObject* x = PyObject_GetAttrString(a, name);
    PyObject* y = x ? PyObject_GetAttrString(b, name) : nullptr;
    const int same = x && y ? PyObject_RichCompareBool(x, y, Py_EQ) : 0;
    Py_XDECREF(x);
    Py_XDECREF(y);
    if (same < 0 || PyErr_Occurred())
        PyErr_Clear();
    return same == 1;
}

// The module's inline_eval is the generated "return str(eval(line))" over the
// builtins str and eval: a module whose script redefines any of them keeps
// its own through the ordinary call.
bool generatedInlineEval(PyObject* dict)
{
    static PyObject* reference = nullptr;
    if (!reference) {
        PyObject* ns = PyDict_New();
        PyObject* run = ns ? PyRun_String("def inline_eval(line):\n\treturn str(eval(line))\n", Py_file_input, ns, ns)
                           : nullptr;
        PyObject* fn = run ? PyDict_GetItemString(ns, "inline_eval") : nullptr;
        reference = fn ? PyObject_GetAttrString(fn, "__code__") : nullptr;
        Py_XDECREF(run);
        Py_XDECREF(ns);
        if (!reference) {
            PyErr_Clear();
            return false;
        }
    }
    PyObject* fn = PyDict_GetItemString(dict, "inline_eval"); // borrowed
    if (!fn || !PyFunction_Check(fn) || PyDict_GetItemString(dict, "str") || PyDict_GetItemString(dict, "eval"))
        return false;
    PyObject* code = PyFunction_GetCode(fn); // borrowed
    for (const char* name : {"co_code", "co_consts", "co_names", "co_varnames"})
        if (!sameAttribute(code, reference, name))
            return false;
    return true;
}

} // namespace

InlineEvaluator::InlineEvaluator(PyObject* module) : module_(module)
{
    if (module && Py_IsInitialized() && PyModule_Check(module)) {
        PyObject* dict = PyModule_GetDict(module); // borrowed
        // Only the generated module's own inline_eval is taken over; anything
        // else goes through the ordinary call.
        if (dict && generatedInlineEval(dict))
            globals_ = dict;
    }
}

InlineEvaluator::~InlineEvaluator() = default;

std::string InlineEvaluator::eval(const std::string& expression, int fileLine)
{
    const CallScope call;
    const std::string* outer = std::exchange(currentExpression, &expression);
    const int outerLine = std::exchange(currentExpressionLine, fileLine);
    struct Restore {
        const std::string* previous;
        int previousLine;
        ~Restore()
        {
            currentExpression = previous;
            currentExpressionLine = previousLine;
        }
    } restore{outer, outerLine};
    // A NUL byte would cut the compiled text short: inline_eval reports it.
    if (!globals_ || expression.find('\0') != std::string::npos) {
        std::vector<std::string> args{expression};
        return PythonMeth(module_, "inline_eval", &args);
    }
    auto& cache = codeCache();
    auto it = cache.find(expression);
    if (it == cache.end()) {
        // eval() of a text skips its leading blanks and tabs; compiling does not.
        const std::size_t lead = expression.find_first_not_of(" \t");
        const std::string source = lead == std::string::npos ? std::string() : expression.substr(lead);
        PyObject* code = Py_CompileString(source.c_str(), "<string>", Py_eval_input);
        if (!code)
            return failedCall(true);
        PyObject* text = PyUnicode_DecodeUTF8(expression.data(), static_cast<Py_ssize_t>(expression.size()), "replace");
        if (!text) {
            Py_DECREF(code);
            return failedCall(true);
        }
        if (cache.size() >= kCachedExpressions) {
            for (auto& entry : cache) {
                Py_DECREF(entry.second.code);
                Py_DECREF(entry.second.text);
            }
            cache.clear();
        }
        it = cache.emplace(expression, CompiledExpression{code, text}).first;
    }
    // Locals of their own, as inside inline_eval, where "line" is the
    // expression: an expression that binds a name never changes the module.
    PyObject* locals = PyDict_New();
    if (!locals || PyDict_SetItemString(locals, "line", it->second.text) != 0) {
        Py_XDECREF(locals);
        return failedCall(true);
    }
    PyObject* code = it->second.code;
    PyObject* value = PyEval_EvalCode(code, globals_, locals);
    Py_DECREF(locals);
    if (!value)
        return failedCall(true);
    PyObject* text = PyObject_Str(value);
    Py_DECREF(value);
    if (!text)
        return failedCall(true);
    std::string result = orv::PyObjectText(text);
    Py_DECREF(text);
    return result;
}

namespace {

// Reads what each text binds with the ast module; defined once, in a namespace
// of its own that no file's code sees.
const char* kBindingsSource = R"(import ast
_own = (ast.FunctionDef, ast.AsyncFunctionDef, ast.ClassDef)
_comps = (ast.ListComp, ast.SetComp, ast.DictComp, ast.GeneratorExp)
def _walk(node, out):
    if isinstance(node, _own):
        out.append(node.name)
        for d in node.decorator_list:
            _walk(d, out)
        return
    if isinstance(node, ast.Lambda):
        return
    if isinstance(node, (ast.Import, ast.ImportFrom)):
        out.extend(a.asname or a.name.split('.')[0] for a in node.names if a.name != '*')
        return
    if isinstance(node, ast.NamedExpr):
        _walk(node.value, out)
        out.append(node.target.id)
        return
    if isinstance(node, _comps):
        for g in node.generators:
            _walk(g.iter, out)
            for c in g.ifs:
                _walk(c, out)
        for f in ('elt', 'key', 'value'):
            if hasattr(node, f):
                _walk(getattr(node, f), out)
        return
    if isinstance(node, ast.Name):
        if isinstance(node.ctx, ast.Store):
            out.append(node.id)
        return
    for f in ('name', 'rest'):
        v = getattr(node, f, None) if isinstance(node, (ast.ExceptHandler, ast.MatchAs, ast.MatchStar, ast.MatchMapping)) else None
        if isinstance(v, str):
            out.append(v)
    for child in ast.iter_child_nodes(node):
        _walk(child, out)
def bindings(texts):
    result = []
    for text in texts:
        try:
            tree = ast.parse(text)
        except (SyntaxError, ValueError, RecursionError, MemoryError):
            result.append(None)
            continue
        stored, guarded = [], []
        for st in tree.body:
            if isinstance(st, ast.AnnAssign) and st.value is None:
                continue
            plain = isinstance(st, (ast.Assign, ast.AugAssign, ast.AnnAssign, ast.Expr))
            names = []
            # Only a walrus binds a name inside an expression: without one,
            # an assignment's value and an expression statement bind none.
            deep = ':=' in text
            if isinstance(st, ast.Assign):
                if deep:
                    _walk(st.value, names)
                for t in st.targets:
                    _walk(t, names)
            elif isinstance(st, (ast.AugAssign, ast.AnnAssign)):
                _walk(st.target, names)
                if deep:
                    _walk(st.value, names)
            elif deep or not isinstance(st, ast.Expr):
                _walk(st, names)
            # A starred target holds a list: no macro unless it is a number.
            starred = {n.value.id for n in ast.walk(st) if isinstance(n, ast.Starred)
                       and isinstance(n.ctx, ast.Store) and isinstance(n.value, ast.Name)}
            for n in names:
                into = stored if plain and n not in starred else guarded
                if n not in stored and n not in into:
                    into.append(n)
        result.append((stored, [n for n in guarded if n not in stored]))
    return result
)";

// A new reference to the reader, made once; nullptr when it cannot be.
PyObject* bindingsReader()
{
    static PyObject* reader = nullptr;
    if (reader)
        return reader;
    PyObject* ns = PyDict_New();
    if (!ns)
        return nullptr;
    PyDict_SetItemString(ns, "__builtins__", PyEval_GetBuiltins());
    PyObject* run = PyRun_String(kBindingsSource, Py_file_input, ns, ns);
    Py_XDECREF(run);
    if (run)
        reader = PyDict_GetItemString(ns, "bindings"); // borrowed: ns stays
    if (reader)
        Py_INCREF(reader);
    Py_DECREF(ns);
    return reader;
}

std::vector<std::string> textList(PyObject* list)
{
    std::vector<std::string> out;
    const Py_ssize_t n = list && PyList_Check(list) ? PyList_GET_SIZE(list) : 0;
    for (Py_ssize_t i = 0; i < n; ++i) {
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(PyList_GET_ITEM(list, i), &size);
        if (utf8)
            out.emplace_back(utf8, static_cast<std::size_t>(size));
        else
            PyErr_Clear();
    }
    return out;
}

} // namespace

std::vector<PythonBindings> ParseBindings(const std::vector<std::string>& texts)
{
    std::vector<PythonBindings> out(texts.size());
    if (texts.empty() || !Py_IsInitialized())
        return out;
    // A report the caller has yet to read stays as it was.
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    PyObject* reader = bindingsReader();
    PyObject* list = reader ? PyList_New(static_cast<Py_ssize_t>(texts.size())) : nullptr;
    for (std::size_t i = 0; list && i < texts.size(); ++i) {
        PyObject* s = PyUnicode_DecodeUTF8(texts[i].data(), static_cast<Py_ssize_t>(texts[i].size()), "replace");
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), s ? s : (PyErr_Clear(), PyUnicode_FromString("")));
    }
    PyObject* result = list ? PyObject_CallOneArg(reader, list) : nullptr;
    if (result && PyList_Check(result) && PyList_GET_SIZE(result) == static_cast<Py_ssize_t>(texts.size()))
        for (std::size_t i = 0; i < texts.size(); ++i) {
            PyObject* entry = PyList_GET_ITEM(result, static_cast<Py_ssize_t>(i));
            if (!PyTuple_Check(entry) || PyTuple_GET_SIZE(entry) != 2)
                continue;
            out[i].parsed = true;
            out[i].stored = textList(PyTuple_GET_ITEM(entry, 0));
            out[i].guarded = textList(PyTuple_GET_ITEM(entry, 1));
        }
    Py_XDECREF(result);
    Py_XDECREF(list);
    PyErr_Clear();
    PyErr_Restore(type, value, trace);
    return out;
}

namespace orv {

void SetPythonWatch(PythonWatch watch)
{
    theWatch = std::move(watch);
    if (theWatch.running)
        watchdog.start();
    else
        watchdog.stop();
}

UnwatchedPython::UnwatchedPython() { ++unwatched; }
UnwatchedPython::~UnwatchedPython() { --unwatched; }

bool PythonStopped() { return stopStands.load(); }

void ClearPythonStop() { stopStands = false; }

bool PythonWatchRunning() { return inWatch; }

bool PythonCallRunning() { return callDepth.load() > 0; }

unsigned PythonCallCount() { return callSerial.load(); }

void FlushErrorStreams()
{
    if (Py_IsInitialized()) {
        // A pending error must survive the flush: it is about to be printed.
        PyObject *type, *value, *tb;
        PyErr_Fetch(&type, &value, &tb);
        PyObject* err = PySys_GetObject("stderr"); // borrowed
        if (err && err != Py_None) {
            PyObject* r = PyObject_CallMethod(err, "flush", nullptr);
            if (r)
                Py_DECREF(r);
            else
                PyErr_Clear();
        }
        PyErr_Restore(type, value, tb);
    }
    std::fflush(stderr);
}

std::string CapturePythonError(const std::string& path, const std::string& appendAll)
{
    // The traceback names the generated module; the user looks in the file.
    // A stop's own message names its place already.
    const bool stop = stopStands.load() && PyErr_ExceptionMatches(PyExc_KeyboardInterrupt);
    const std::string place = stop ? std::string() : errorPlace();
    const auto print = [] {
        if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
            // PyErr_Print would end the whole program for a file's exit().
            PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
            PyErr_Fetch(&type, &value, &tb);
            PyErr_NormalizeException(&type, &value, &tb);
            if (tb && value)
                PyException_SetTraceback(value, tb);
            PyErr_Display(type, value, tb);
            Py_XDECREF(type);
            Py_XDECREF(value);
            Py_XDECREF(tb);
        } else if (PyErr_Occurred()) {
            PyErr_Print();
        }
    };
    // Printed into memory: no other launch writes there, and no full disk
    // cuts the report short. Into path when memory is refused.
    std::string printed;
    bool inFile = false;
    {
        StderrRedirect memory{StderrCapture::InMemory{}};
        if (memory.ok()) {
            print();
            printed = memory.text();
        } else {
            inFile = true;
        }
    }
    if (inFile) {
        {
            StderrRedirect file(path);
            print();
        }
        readFile(path, printed);
    }
    std::string text;
    std::ofstream all;
    if (!appendAll.empty())
        all.open(appendAll, std::ios::binary | std::ios::app);
    for (std::size_t from = 0; from < printed.size();) {
        std::size_t end = printed.find('\n', from);
        if (end == std::string::npos)
            end = printed.size();
        text.append(printed, from, end - from);
        text += '\n';
        if (all.is_open())
            all << std::string_view(printed).substr(from, end - from) << '\n';
        from = end + 1;
    }
    if (!place.empty())
        text += "The error stands " + place + "\n";
    // A copy for the user to look at; the message holds the report anyway.
    if (!inFile)
        writeFileAtomic(path, text, nullptr, TargetLink::Refuse);
    PyErr_Clear();
    return text;
}

std::string PyLiteral(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '\'';
    return out;
}

void SetPythonArgv(const std::vector<std::string>& args, TraceWriter& trace)
{
    std::vector<std::wstring> wide;
    wide.reserve(args.size());
    for (const std::string& a : args) {
        trace.line(a);
        wide.push_back(Utf8ToWString(a));
        trace.line(WStringToUtf8(wide.back()));
    }
    std::vector<wchar_t*> ptrs;
    for (std::wstring& w : wide)
        ptrs.push_back(w.data());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    PySys_SetArgv(static_cast<int>(ptrs.size()), ptrs.data());
#pragma GCC diagnostic pop
}

void* PyTextTuple(const std::vector<std::string>* args)
{
    const Py_ssize_t n = args ? static_cast<Py_ssize_t>(args->size()) : 0;
    PyObject* tuple = PyTuple_New(n);
    for (Py_ssize_t i = 0; tuple && i < n; ++i) {
        const std::string& a = (*args)[static_cast<std::size_t>(i)];
        PyObject* s = PyUnicode_DecodeUTF8(a.data(), static_cast<Py_ssize_t>(a.size()), "replace");
        PyTuple_SET_ITEM(tuple, i, s ? s : (PyErr_Clear(), PyUnicode_FromString("")));
    }
    return tuple;
}

std::string PyObjectText(void* object)
{
    PyObject* o = static_cast<PyObject*>(object);
    if (!o || o == Py_None)
        return std::string();
    PyObject* s = PyUnicode_Check(o) ? (Py_INCREF(o), o) : PyObject_Str(o);
    if (!s) {
        PyErr_Clear();
        return std::string();
    }
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(s, &size);
    std::string result;
    if (utf8)
        result.assign(utf8, static_cast<std::size_t>(size));
    else
        PyErr_Clear();
    Py_DECREF(s);
    return result;
}

} // namespace orv

namespace {

// The failure's report goes to error when the caller says it itself, else
// into the log as PE008.
std::string reportLaunchError(const std::string& errFile, const std::string& appendAll,
                              std::string* error = nullptr)
{
    std::string text = orv::CapturePythonError(errFile, appendAll);
    if (error)
        *error = std::move(text);
    else
        LogMessage("PE008", text, "");
    return "NULL";
}

} // namespace

bool PythonExecIn(const std::string& module, const std::string& code, std::string* error, const std::string& source)
{
    if (!Py_IsInitialized()) {
        if (error)
            *error = "Python interpreter is not started";
        else
            LogMessage("PE008", "Python interpreter is not started", "");
        return false;
    }
    const std::string errFile = orv::joinPath(logPath, "stderr" + module + ".txt");
    orv::StderrRedirect redirect(errFile);
    const CallScope call;
    PyObject* mod = loadModule(module, ModuleLoad::Import);
    PyObject* result = nullptr;
    if (mod) {
        PyObject* dict = PyModule_GetDict(mod); // borrowed
        PyObject* compiled = Py_CompileString(code.c_str(), source.empty() ? "<string>" : source.c_str(), Py_file_input);
        result = compiled ? PyEval_EvalCode(compiled, dict, dict) : nullptr;
        Py_XDECREF(compiled);
        Py_DECREF(mod);
    }
    if (!result) {
        reportLaunchError(errFile, "", error);
        return false;
    }
    Py_DECREF(result);
    return true;
}

std::string PythonLaunch(std::string module, std::string function,
                         std::vector<std::string>* argv, std::vector<std::string>* args, std::string* error)
{
    if (!Py_IsInitialized()) {
        if (error)
            *error = "Python interpreter is not started";
        else
            LogMessage("PE008", "Python interpreter is not started", "");
        return "NULL";
    }
    const std::string progErr = orv::joinPath(programDir, "logs/stderr" + module + ".txt");
    const std::string launchErr = orv::joinPath(logPath, "stderr" + module + ".txt");
    orv::StderrRedirect redirect(launchErr);
    const CallScope call;

    // sys.stdin is None when the program runs without standard input.
    PyRun_SimpleString("import sys\n"
                       "if sys.stdout is not None: sys.stdout.flush()\n"
                       "if sys.stdin is not None: sys.stdin.flush()\n");

    const std::string tracePath = orv::joinPath(logPath, "PythonLaunch" + module + ".txt");
    orv::TraceWriter trace(tracePath, true);
    {
        orv::TraceWriter deb(orv::joinPath(logPath, "debtest.txt"), false);
        deb.line(tracePath);
        deb.line(trace.isOpen() ? "1" : "0");
    }
    trace.line("\n\nSTART: " + module + " " + function);

    if (argv) {
        SetPythonArgv(*argv, trace);
    }

    bool ranBefore = false;
    PyObject* mod = loadModule(module, ModuleLoad::Afresh, &ranBefore);
    if (!mod && !ranBefore) {
        trace.line("NO MODULE FOUND");
        return reportLaunchError(progErr, "", error);
    }
    if (!mod)
        return reportLaunchError(launchErr, "", error);
    trace.line("BASE");

    PyObject* func = PyObject_GetAttrString(mod, function.c_str());
    if (!func) {
        Py_DECREF(mod);
        return reportLaunchError(progErr, "", error);
    }
    trace.line("FUNC");
    if (function == "__name__") {
        Py_DECREF(func);
        Py_DECREF(mod);
        trace.line("DONE");
        return std::string();
    }

    PyObject* tuple = static_cast<PyObject*>(orv::PyTextTuple(args));
    PyObject* result = tuple ? PyObject_CallObject(func, tuple) : nullptr;
    Py_XDECREF(tuple);
    Py_DECREF(func);
    Py_DECREF(mod);
    if (!result) {
        trace.line("NO RESULT MODULE IMPORTED");
        return reportLaunchError(progErr, orv::joinPath(programDir, "logs/stdErrAll.txt"), error);
    }
    if (function == "proc_make") {
        Py_DECREF(result);
        trace.line("DONE");
        return std::string();
    }
    std::string text = orv::PyObjectText(result);
    Py_DECREF(result);
    trace.line("DONE: " + text);
    return text;
}
