/*
 * Keeps the settings in one section of an ini file, with a new TIniFile for each read and write,
 * so this class caches no values.
 */
#include "platform/Settings.h"

#include <cstdio>

#include "platform/SysUtils.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace platform {

static const char* const kSection = "Storyloom3";

// FilePath is built from the member Folder, not from the moved-out parameter, so Folder has to
// stay declared first.
TSettingsStore::TSettingsStore(std::string folder) : Folder(std::move(folder)), FilePath(Folder + "/Storyloom3.ini")
{
}

std::string TSettingsStore::ReadString(const std::string& name) const
{
    return TIniFile(FilePath).ReadString(kSection, name, "");
}

void TSettingsStore::WriteString(const std::string& name, const std::string& value)
{
    try {
        CreateFolders(Folder);
        TIniFile(FilePath).WriteString(kSection, name, value);
    } catch (const Exception& e) {
        std::fprintf(stderr, "SLM_RT: settings not saved: %s\n", e.what());
    }
}

}  // namespace platform
