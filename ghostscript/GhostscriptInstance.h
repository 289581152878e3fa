#pragma once

#include "ghostscript/GhostscriptLibrary.h"
#include "platform/Result.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// How many interpreter instances the process holds now. Ghostscript 9.50
// and later run several side by side; a library that refuses a second one
// makes the next binding wait its turn.
int LiveInterpreters();

// One interpreter instance with its argument lists, for one document.
class GhostscriptInstance {
public:
    // Tag for a binding that only collects arguments.
    struct ArgumentsOnly {};

    // Locates and loads the library and creates the instance; IsReady() tells
    // whether that worked, Status() why not. When the library refuses
    // another instance while this process holds one, it waits until one
    // ends and tries again; `stop` (may be nullptr) ends that wait.
    explicit GhostscriptInstance(const std::atomic<bool> *stop = nullptr);
    // The same with the library of `where` (GhostscriptLibrary::Locate()),
    // without searching for it again.
    explicit GhostscriptInstance(const GhostscriptLocation &where);
    // Loads nothing and is never ready; for building argument vectors alone.
    explicit GhostscriptInstance(ArgumentsOnly);
    // Ends and deletes the instance.
    ~GhostscriptInstance();
    GhostscriptInstance(const GhostscriptInstance &) = delete;
    GhostscriptInstance &operator=(const GhostscriptInstance &) = delete;

    // True when the instance exists and its console streams were registered.
    bool IsReady() const { return m_ready; }
    // Success when ready, else why the instance could not be had.
    const Result<void> &Status() const { return m_status; }

    // The library the instance runs in; its location gives the resource path.
    GhostscriptLibrary &Library() { return m_library; }
    const GhostscriptLibrary &Library() const { return m_library; }

    // Appends `text` in the locale's narrow encoding to the switch list
    // (characters it cannot represent become '?'); empty texts are skipped.
    void AddArgument(const QString &text);
    // The same for the PostScript list that follows "-c".
    void AddPostScript(const QString &text);
    // "true" for any non-zero flag, else "false".
    static QString BoolText(int32_t flag);

    // The switch list, in the order in which it will be passed.
    const std::vector<std::string> &Arguments() const { return m_switches; }
    // The PostScript fragments not yet moved to the switch list.
    const std::vector<std::string> &PostScript() const { return m_postScript; }
    // Appends every fragment to the switch list and empties the PostScript list.
    void MovePostScriptToArguments();
    // Empties both lists and forgets any lost characters.
    void ClearArguments();
    // Puts `arguments` (narrow already) in place of the switch list.
    void ReplaceArguments(std::vector<std::string> arguments) { m_switches = std::move(arguments); }
    // True when an argument added since the last clear lost characters that
    // the narrow encoding cannot represent.
    bool LostCharacters() const { return m_lostCharacters; }

    // Lets a run be interrupted: once `*flag` is true the interpreter is told
    // to stop. nullptr removes it. The flag must outlive the binding's use.
    void SetStopFlag(const std::atomic<bool> *flag);
    bool HasStopFlag() const { return m_stopFlag != nullptr; }
    // True when the stop flag is set.
    bool StopRequested() const;
    // Makes the interpreter's standard input read the file at `path` (for the
    // input argument "-_"). False when it cannot be opened.
    bool StreamInputFrom(const QString &path);
    // Lets Run() start before its input exists: the interpreter's standard
    // input then waits until ProvideInput() or AbandonInput() (or the stop
    // flag) says how to go on. Call before Run().
    void AwaitInput();
    // Hands the waiting run the file at `path`; from any thread. False when
    // it cannot be opened, and the run is then abandoned.
    bool ProvideInput(const QString &path);
    // The same with a file open for reading as `fd`, which the binding takes.
    bool ProvideInput(int fd);
    // Ends the waiting run with a read error: there will be no input.
    void AbandonInput();

    // Runs gsapi_init_with_args over the switch list (entry 0 included) and
    // returns the interpreter's code; NotReadyCode without calling it when
    // the binding is not ready.
    int Run();

    // Runs `code` in an interpreter that Run() started and returns its code
    // (0, or an error; QuitCode when the code ended the interpreter).
    int RunString(const std::string &code);
    // Runs the file at `path` as one piece of code, read and handed over in
    // pieces; between pieces the stop flag is looked at, and a set flag ends
    // the run with an error. Returns the interpreter's code, or -1 when the
    // file cannot be read.
    int RunFileInPieces(const QString &path);

    // Ends the interpreter (gsapi_exit), which closes the output device and
    // so completes the PDF. Once only; returns the interpreter's code, 0
    // when there was nothing to end.
    int Exit();

    // The interpreter's "quit" result, which is not an error.
    static constexpr int QuitCode = -101;
    // Run() on a binding that is not ready (the interpreter's "fatal").
    static constexpr int NotReadyCode = -100;

private:
    Result<void> Bind(const std::atomic<bool> *stop, const GhostscriptLocation *where);
    static int StdinCallback(void *caller, char *buffer, int length);
    static int StdoutCallback(void *caller, const char *text, int length);
    static int PollCallback(void *caller);

    GhostscriptLibrary m_library;
    Result<void> m_status;
    void *m_instance = nullptr;
    int m_stdioResult = 0;
    bool m_ready = false;
    bool m_exited = false;
    bool m_counted = false;
    bool m_lostCharacters = false;
    std::vector<std::string> m_switches;
    std::vector<std::string> m_postScript;
    const std::atomic<bool> *m_stopFlag = nullptr;
    std::FILE *m_input = nullptr;
    // Guards the hand-over of m_input while a run waits for it.
    std::mutex m_inputMutex;
    std::condition_variable m_inputChanged;
    bool m_awaitingInput = false;
    bool m_inputAbandoned = false;

    // The thirteen entry points, in the order they are resolved.
    using NewInstanceFn = int (*)(void **instance, void *callerHandle);
    using DeleteInstanceFn = void (*)(void *instance);
    using StdinFn = int (*)(void *caller, char *buffer, int length);
    using StdoutFn = int (*)(void *caller, const char *text, int length);
    using SetStdioFn = int (*)(void *instance, StdinFn in, StdoutFn out, StdoutFn err);
    using PollFn = int (*)(void *caller);
    using SetPollFn = int (*)(void *instance, PollFn poll);
    using SetDisplayCallbackFn = int (*)(void *instance, void *callback);
    using InitWithArgsFn = int (*)(void *instance, int argc, char **argv);
    using RunStringBeginFn = int (*)(void *instance, int userErrors, int *exitCode);
    using RunStringContinueFn = int (*)(void *instance, const char *text, unsigned int length, int userErrors,
                                        int *exitCode);
    using RunStringEndFn = int (*)(void *instance, int userErrors, int *exitCode);
    using RunStringWithLengthFn = int (*)(void *instance, const char *text, unsigned int length, int userErrors,
                                          int *exitCode);
    using RunStringFn = int (*)(void *instance, const char *text, int userErrors, int *exitCode);
    using RunFileFn = int (*)(void *instance, const char *fileName, int userErrors, int *exitCode);
    using ExitFn = int (*)(void *instance);

    NewInstanceFn m_newInstance = nullptr;
    DeleteInstanceFn m_deleteInstance = nullptr;
    SetStdioFn m_setStdio = nullptr;
    SetPollFn m_setPoll = nullptr;
    SetDisplayCallbackFn m_setDisplayCallback = nullptr;
    InitWithArgsFn m_initWithArgs = nullptr;
    RunStringBeginFn m_runStringBegin = nullptr;
    RunStringContinueFn m_runStringContinue = nullptr;
    RunStringEndFn m_runStringEnd = nullptr;
    RunStringWithLengthFn m_runStringWithLength = nullptr;
    RunStringFn m_runString = nullptr;
    RunFileFn m_runFile = nullptr;
    ExitFn m_exit = nullptr;
};
