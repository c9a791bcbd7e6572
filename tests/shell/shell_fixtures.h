#pragma once
// Answers the program's boxes and dialogs for tests, a scripted recorder link, and a private HOME.
#include "fake_prompts.h"
#include "scripted_link.h"

#include <QDir>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// A private HOME with XDG folders for one test; the current directory comes back afterwards.
class TTempHome {
public:
    TTempHome() : Saved(QDir::currentPath())
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            Old.emplace_back(name, qgetenv(name));
        qputenv("HOME", Dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", (Dir.path() + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (Dir.path() + "/.config").toUtf8());
    }
    ~TTempHome()
    {
        QDir::setCurrent(Saved);
        for (const auto& [name, value] : Old)
            qputenv(name, value);
    }
    QString Path() const { return Dir.path(); }
    QString SettingsFolder(const char* Program = "ORMALIX") const
    {
        return Dir.path() + "/.local/share/" + Program + "/";
    }

private:
    QTemporaryDir Dir;
    QString Saved;
    std::vector<std::pair<const char*, QByteArray>> Old;
};
