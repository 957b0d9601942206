#pragma once

#include "pumpwait.h"
#include "sysconfig.h"

#include <QString>

#include <memory>

class AddressPage;
class Clock;
class ClientCore;
class LoginDialog;
class Prompter;
class QWebEnginePage;
class QtTranslation;
class RunLog;
class SignInFlow;
class SplashWindow;
class Tmainform;
class UpdaterHandOver;
class WebEngineMapPage;

// The program from its start to the main window: splash, settings, the main window and data
// module with the map page, the local point database, then the sign-in dialog.
class ProgramStart {
public:
    ProgramStart(QString programDirectory, const Clock& clock, Prompter& prompter, RunLog& log);
    ~ProgramStart();

    // Everything up to the sign-in dialog; false when the program must end (the user was told).
    bool Prepare();
    LoginDialog& loginDialog() { return *m_login; }
    // After a confirmed sign-in: the main window is shown and runs its start-up sequence.
    void Enter();

    ClientCore& core() { return *m_core; }
    Tmainform& mainWindow() { return *m_window; }

    // The whole program: the exit code.
    int Run();

private:
    bool createWindows();

    QString m_programDirectory;
    const Clock& m_clock;
    Prompter& m_prompter;
    RunLog& m_log;
    SysConfig m_config;
    std::unique_ptr<QtTranslation> m_translation;
    std::unique_ptr<SplashWindow> m_splash;
    EventLoopWait m_mapWait;
    // The map page outlives the window that shows it and the core that drives it.
    std::unique_ptr<QWebEnginePage> m_mapWebPage;
    std::unique_ptr<WebEngineMapPage> m_mapPage;
    // The hidden page that resolves addresses for the "51地图" method.
    std::unique_ptr<QWebEnginePage> m_addressWebPage;
    std::unique_ptr<WebEngineMapPage> m_addressPage;
    std::unique_ptr<AddressPage> m_address;
    std::unique_ptr<ClientCore> m_core;
    std::unique_ptr<Tmainform> m_window;
    std::unique_ptr<UpdaterHandOver> m_handOver;
    std::unique_ptr<SignInFlow> m_flow;
    std::unique_ptr<LoginDialog> m_login;
};
