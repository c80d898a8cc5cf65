#pragma once

#include "app/Kelvor4App.h"
#include "app/ViewRegistry.h"

#include <QTemporaryDir>
#include <QtGlobal>

// The home, configuration and temporary folders and a book of a test binary's own, with the
// application prepared on them and the program's views registered.
class PreparedApp
{
public:
    // False when a folder could not be made or the application refused to start.
    bool prepare()
    {
        if (!m_home.isValid() || !m_base.isValid())
            return false;
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        // The closing-request socket lives in the temporary folder; a folder of our own keeps
        // test binaries that run at the same time from reaching each other's windows.
        qputenv("TMPDIR", m_home.path().toUtf8());
        Ckelvor4App::Options options;
        options.base = m_base.path();
        Ckelvor4App app;
        if (!app.prepare(options))
            return false;
        registerProgramViews();
        return true;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_base;
};
