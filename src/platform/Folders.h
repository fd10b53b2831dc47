// The executable's folder and the user's folders.
#pragma once

#include <memory>
#include <string>

namespace platform {

class TUserFolders {
public:
    virtual ~TUserFolders() = default;
    // The executable's full path.
    virtual std::string ExecutablePath() = 0;
    // Folders without a trailing separator; Documents and Desktop raise Exception when the
    // user has none.
    virtual std::string Documents() = 0;
    virtual std::string Desktop() = 0;
    virtual std::string Temp() = 0;
    // The folder of this program's settings file.
    virtual std::string Config() = 0;
};

// The running program's path from /proc/self/exe, the XDG user folders.
std::unique_ptr<TUserFolders> CreateXdgFolders(const char* argv0);
// Fixed folders under root, for tests: root/exe/SLM_RT, root/documents, root/desktop,
// root/temp, root/config. An empty documents path makes Documents raise.
std::unique_ptr<TUserFolders> CreateFixedFolders(const std::string& root, const std::string& exePath,
                                                 bool hasDocuments = true);

// True when the file cannot be written: no write bit, or no write access.
bool IsReadOnlyFile(const std::string& path);

}  // namespace platform
