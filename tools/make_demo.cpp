// Writes the demo game folder with the project's own writers.
//   make_demo <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoAudio.h"
#include "DemoSystemGraphic.h"
#include "data/Stream.h"
#include "DemoDataBase.h"
#include "DemoMap.h"
#include "DemoMovie.h"
#include "DemoPictures.h"
#include "platform/SysUtils.h"
#include "graphics/TesselPng.h"
#include "platform/Files.h"

// Fills a folder with a small demo game: settings text, music, sounds, system graphics, database,
// pictures, maps and a movie. main makes the folder first, then runs the writers one after
// another, sharing nothing between them but the folder path. An exception that reaches main ends
// the run at that step, so later items are not written.
static void WriteText(const std::string& path, const std::string& text)
{
    platform::WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

static void WritePicture(const std::string& path, const TDemoPicture& picture)
{
    TBitmap bitmap;
    bitmap.SetFormat(pf8bit, picture.Width, picture.Height);
    bitmap.Pixels = picture.Pixels;
    // Pixels are copied as they are, so all 256 palette entries must keep their order; the fourth
    // field of each is set to 0.
    for (size_t i = 0; i < 256; ++i)
        bitmap.Palette[i] = {picture.Palette[i][0], picture.Palette[i][1], picture.Palette[i][2], 0};
    // The PNG is encoded in memory first, so an exception while encoding leaves the target file
    // untouched.
    TMemoryStream stream;
    SavePngToStream(bitmap, stream);
    platform::WriteWholeFile(path, stream.Vector());
}

int main(int argc, char** argv)
{
    // Exactly one argument is accepted; exit code 2 means wrong usage, 1 a failed run.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        if (!platform::CreateFolders(folder))
            throw Exception("cannot create " + folder);
        // The game needs no shared package; the title is in code page 1252.
        WriteText(folder + "/SLM_RT.ini", "[SLM_RT]\r\nFullPackageFlag=1\r\nGameTitle=Demo\r\n");
        WriteDemoMusic(folder);
        WriteDemoSounds(folder);
        // The system graphics the title's window is drawn with.
        for (const char* sub : {"/System", "/System2"})
            if (!platform::CreateFolders(folder + sub))
                throw Exception("cannot create " + folder + sub);
        // Both folders were created by the loop above, before these writes.
        WritePicture(folder + "/System/Demo.png", MakeDemoSystem());
        WritePicture(folder + "/System2/Demo.png", MakeDemoSystem2());
        // These three calls pass the folder with a trailing slash; the music, sound and movie
        // writers get it without one.
        WriteDemoDataBase(folder + "/");
        WriteDemoPictures(folder + "/");
        WriteDemoMaps(folder + "/");
        WriteDemoMovie(folder);
    } catch (const std::exception& e) {
        // Nothing is removed here, so files finished before the failure stay in the folder.
        std::fprintf(stderr, "make_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
