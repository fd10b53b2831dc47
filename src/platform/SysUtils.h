// The error classes every layer raises. Plain failures derive from std::exception and carry
// the system's own message; the silent abort does not, so that no catch of std::exception
// around an "errors ignored" load can swallow it.
#pragma once

#include <stdexcept>
#include <string>

// A failure with a message, shown to the player by the display component's error handler.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}

    // The file the failure concerns, when there is one: standard error names it beside
    // the message, which stays the system's own text.
    std::string FilePath;
};

// Runs load(); an Exception that leaves it without a file of its own is given path.
template <class Fn>
void LoadingFile(const std::string& path, Fn&& load)
{
    try {
        load();
    } catch (Exception& e) {
        if (e.FilePath.empty())
            e.FilePath = path;
        throw;
    }
}

// A stream ended inside a value, or a stored length runs past the end of the data.
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
    explicit EReadError(const std::string& message) : Exception(message) {}
};

// A stream could not be written (a full disk, a folder that cannot be written).
class EWriteError : public Exception {
public:
    explicit EWriteError(const std::string& message = "Stream write error") : Exception(message) {}
};

// A list was asked for a position it does not have.
class EListError : public Exception {
public:
    explicit EListError(int index) : Exception("List index out of bounds (" + std::to_string(index) + ")") {}
};

// An operation that is not allowed in the object's present state.
class EInvalidOperation : public Exception {
public:
    explicit EInvalidOperation(const std::string& message) : Exception(message) {}
};

// A silent abort: unwinds without any message box.
class EAbort {
public:
    virtual ~EAbort() = default;
};
