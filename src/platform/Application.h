// The application object: the message pump, the idle call that runs the game, the active
// state from window focus, termination, and the routing of escaped errors.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/Host.h"
#include "platform/MessageBox.h"

namespace platform {

class TApplication {
public:
    explicit TApplication(TDisplayHost& host) : Host(host) {}

    // Handles every waiting event. An exception raised by a handler goes to
    // HandleException; whatever that raises leaves ProcessMessages.
    void ProcessMessages();
    // Blocks until an event arrives (at most timeoutMs).
    void WaitMessage(uint32_t timeoutMs = 100);
    // The loop of the program: events, then the idle call while Done stays false, until
    // termination.
    void Run();
    void Terminate() { TerminatedFlag = true; }
    bool Terminated() const { return TerminatedFlag; }
    bool Active() const { return ActiveFlag; }
    // Asks the main form whether it may close; closes and terminates when it may.
    void CloseMainForm();
    // Silent for EAbort; everything else goes to OnException, or to ShowError when none
    // is set.
    void HandleException(std::exception_ptr error);
    // Reports an error the program ends on: the message, after the file it concerns when
    // it names one, on standard error, then the message alone in an error box captioned
    // with the title. The program's exit status becomes a failure.
    void ShowError(std::exception_ptr error);
    // The same for a message of the program's own.
    void ShowError(const std::string& caption, const std::string& text, TMessageIcon icon);
    // 0, or 1 once an error has been shown.
    int ExitCode() const { return ExitStatus; }

    std::string Title;
    std::function<void(bool& done)> OnIdle;
    std::function<void(std::exception_ptr)> OnException;
    std::function<void(const THostEvent&)> OnKeyDown;
    std::function<void()> OnPaint;
    std::function<void()> OnActivate;
    // The main form's close query: false refuses the close.
    std::function<bool()> OnCloseQuery;
    // Called once the main form has agreed to close.
    std::function<void()> OnClose;

private:
    void Dispatch(const THostEvent& event);

    TDisplayHost& Host;
    bool TerminatedFlag = false;
    bool ActiveFlag = true;
    bool Closed = false;
    int ExitStatus = 0;
};

// The text of an exception for a message box.
std::string ExceptionText(std::exception_ptr error);
// The file an exception concerns, or empty.
std::string ExceptionFile(std::exception_ptr error);

}  // namespace platform
