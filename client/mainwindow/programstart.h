#pragma once

#include "sysconfig.h"

#include <QString>

#include <memory>

class Clock;
class ClientCore;
class LocalPointDatabase;
class LoginDialog;
class Prompter;
class QtTranslation;
class RunLog;
class SignInFlow;
class SplashWindow;
class Tmainform;
class UpdaterHandOver;

// The program from its start to the main window: splash, settings, the main window and data
// module, the local point database, then the sign-in dialog.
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
    std::unique_ptr<ClientCore> m_core;
    std::unique_ptr<Tmainform> m_window;
    std::unique_ptr<LocalPointDatabase> m_points;
    std::unique_ptr<UpdaterHandOver> m_handOver;
    std::unique_ptr<SignInFlow> m_flow;
    std::unique_ptr<LoginDialog> m_login;
};
