/*
 * Runs start-up in a fixed order. Prepare sets the application name, the Qt translation, the
 * splash and the config. Then createWindows builds the map page, the client core, the hidden
 * address page and the main window. After that, Prepare opens the point database and builds the
 * sign-in flow and the login dialog. Run shows the dialog modally; only an accepted sign-in enters
 * the main window and the event loop. The lambdas handed to the core and the address page capture
 * this, so ProgramStart must outlive them.
 */
#include "programstart.h"

#include "addresspage.h"
#include "clientcore.h"
#include "logindialog.h"
#include "mapproxy.h"
#include "networksettingsdialog.h"
#include "prompter.h"
#include "qttranslation.h"
#include "signinflow.h"
#include "splashwindow.h"
#include "tmainform.h"
#include "updaterhandover.h"
#include "webenginemappage.h"

#include <QApplication>
#include <QAuthenticator>
#include <QDir>
#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <exception>

ProgramStart::ProgramStart(QString programDirectory, const Clock& clock, Prompter& prompter, RunLog& log)
    : m_programDirectory(std::move(programDirectory))
    , m_clock(clock)
    , m_prompter(prompter)
    , m_log(log)
{
}

ProgramStart::~ProgramStart() = default;

bool ProgramStart::Prepare()
{
    QApplication::setApplicationName(Tmainform::Caption);
    m_translation = std::make_unique<QtTranslation>(m_programDirectory);
    // A missing translation file only warns, and start-up goes on.
    if (m_translation->file().isEmpty()) {
        qWarning("Qt's Chinese translation (qtbase_zh_CN.qm) was not found; its buttons stay in English");
    }
    m_splash = std::make_unique<SplashWindow>();
    m_splash->show();
    // The forced repaint draws the splash before the blocking config load and window construction.
    m_splash->repaint();
    LoadConfig(m_config, QDir(m_programDirectory).filePath(QStringLiteral("sysconfig.ini")));
    // On failure, createWindows has already told the user.
    if (!createWindows()) {
        return false;
    }
    // Failing to open the point store ends start-up with a message.
    if (!m_core->pointStore.Open()) {
        m_prompter.inform(QStringLiteral("连接用户自定义数据库超时,系统启动失败！"));
        return false;
    }

    m_handOver = std::make_unique<UpdaterHandOver>(m_programDirectory, m_prompter, UpdaterHandOver::StartProcess);
    m_flow = std::make_unique<SignInFlow>(m_core->dm, m_prompter, *m_handOver, m_core->configPath());
    m_login = std::make_unique<LoginDialog>(*m_flow, m_config.PreUser);
    // The settings dialog runs modally over the login dialog and edits the same config object that
    // the core holds.
    m_login->onSettings = [this] { NetworkSettingsDialog(m_config, m_core->configPath(), m_prompter, m_login.get()).exec(); };
    return true;
}

bool ProgramStart::createWindows()
{
    try {
        // proxyLogin turns a credentials reader into a proxy authentication callback. The callback
        // fills the authenticator when credentials exist and returns whether it did. The config is
        // read on each request, so edits made in the network settings apply to later logins.
        const auto proxyLogin = [this](std::optional<ProxyCredentials> (*credentialsOf)(const SysConfig&)) {
            return [this, credentialsOf](QAuthenticator& login) {
                const std::optional<ProxyCredentials> credentials = credentialsOf(m_config);
                if (credentials) {
                    login.setUser(credentials->user);
                    login.setPassword(credentials->password);
                }
                return credentials.has_value();
            };
        };
        m_mapWebPage = std::make_unique<QWebEnginePage>();
        m_mapPage = std::make_unique<WebEngineMapPage>(*m_mapWebPage, m_mapWait, proxyLogin(MapProxyCredentials));
        // The core is built after the map page because it takes a reference to it.
        m_core = std::make_unique<ClientCore>(m_config, m_programDirectory, m_clock, m_prompter, *m_mapPage);
        m_addressWebPage = std::make_unique<QWebEnginePage>();
        // The address page may ask a configured reverse geocoder.
        m_addressWebPage->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        m_addressPage = std::make_unique<WebEngineMapPage>(*m_addressWebPage, m_mapWait, proxyLogin(AddressProxyCredentials));
        m_address = std::make_unique<AddressPage>(m_config, m_core->mapState, *m_addressPage, m_mapWait, m_programDirectory);
        m_address->fetchProxyParams = [this] { return m_core->dm.GetProxyParam(QStringLiteral("AD")); };
        // These hooks let the core's geo services reach the address page. The close sequence calls
        // stopAddressPage only when the hook is set.
        m_core->geo.loadAddressPage = [this] { m_address->LoadAddressPage(); };
        m_core->geo.stopAddressPage = [this] { m_address->StopPage(); };
        m_core->geo.resolveOnAddressPage = [this](const QString& lng, const QString& lat) {
            return m_address->ResolveOnPage(lng, lat);
        };
        m_window = std::make_unique<Tmainform>(*m_core, m_log);
        m_window->showMapPage(m_mapWebPage.get());
        // Any std::exception thrown while building is reported and ends start-up; other exception
        // types are not caught here.
        m_splash->repaint();
        m_splash->hide();
        return true;
    } catch (const std::exception& error) {
        m_prompter.messageBox(QStringLiteral("运行错误，退出！\n") + QString::fromLocal8Bit(error.what()), QStringLiteral("错误提示"),
                              PromptIcon::Error, PromptButtons::Ok);
        return false;
    }
}

void ProgramStart::Enter()
{
    m_login->hide();
    // The sign-in details are read from the flow only after the dialog was accepted.
    m_window->setSignIn(m_flow->userCaption, m_flow->userHint, m_flow->versionText, m_flow->terminalSetPassword);
    m_window->showMaximized();
}

int ProgramStart::Run()
{
    // A failed Prepare or a declined dialog returns 0 without entering the event loop. The
    // short-circuit keeps m_login from being used when Prepare failed.
    if (!Prepare() || m_login->exec() != QDialog::Accepted) {
        return 0;
    }
    Enter();
    return QApplication::exec();
}
