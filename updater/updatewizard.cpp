/*
 * Runs the update wizard's logic without widgets: it keeps the page, the button captions and
 * enabled flags, the file lines and the progress figures, and announces changes through signals
 * for a window to show. A next click fetches the manifest through ManifestSource. downloadAll then
 * fetches each listed file with FileDownload into a partial folder, checks its hash and moves it
 * into the update folder. A later click on the finish caption passes the manifest to the install
 * callback. The wizard waits inside these calls, and m_running keeps a next click that arrives
 * meanwhile from starting a second pass.
 */
#include "updatewizard.h"

#include "safepath.h"
#include "updaterprompts.h"
#include "updateurl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString UpdateWizard::NextCaption = QStringLiteral("下一步");
const QString UpdateWizard::FinishCaption = QStringLiteral("完成升级");
const QString UpdateWizard::ContinueCaption = QStringLiteral("继续下载");
const QString UpdateWizard::DownloadingCaption = QStringLiteral("正下载文件..");

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// The installed file's last write, when there is such a file.
std::optional<QDateTime> FileTimeOf(const QString& path)
{
    const QFileInfo file(path);
    return file.exists() ? std::optional(file.lastModified()) : std::nullopt;
}

// File times compare at the two-second resolution the installed files may carry.
bool later(const QDateTime& manifestTime, const QDateTime& fileTime)
{
    // Both times are cut to two-second steps: 10:00:01 equals 10:00:00, so that file counts as
    // current, while 10:00:02 counts as later.
    return manifestTime.toSecsSinceEpoch() / 2 > fileTime.toSecsSinceEpoch() / 2;
}

} // namespace

UpdateWizard::UpdateWizard(UpdaterSettings settings, UpdaterPrompts& prompts, QString currentDirectory,
                           std::function<void(const std::vector<ManifestFile>&)> install, FileDownload::Limits limits)
    : m_settings(std::move(settings))
    , m_prompts(prompts)
    , m_currentDirectory(std::move(currentDirectory))
    , m_install(std::move(install))
    , m_source(m_settings.folder, m_settings.publicKey, [this](const QString& text) { log(text); })
    , m_download(m_settings.port, [this](const QString& text) { log(text); }, limits)
    , m_nextCaption(NextCaption)
{
    if (!m_settings.servers.empty()) {
        m_url = m_settings.servers.front().second;
    }
    // Each download progress report refreshes the byte text, the gauge and the meter; the clock
    // started below supplies the meter's timestamps.
    m_download.progress = [this](qint64 announced, qint64 received) {
        m_bytesText = u"共 "_qs + GroupedNumber(announced) + u" 字节，已下载 "_qs + GroupedNumber(received) + u" 字节"_qs;
        m_gaugeMaximum = announced;
        m_gaugePosition = received;
        m_meter.update(m_clock.elapsed(), announced, received);
        emit progressed();
    };
    m_clock.start();
}

UpdateWizard::~UpdateWizard() = default;

void UpdateWizard::ListBox_serversClick(const QString& name)
{
    m_url = m_settings.serverAddress(name);
    emit stateChanged();
}

void UpdateWizard::btn_nextClick()
{
    // A click is ignored while a fetch is under way, because the manifest fetch's nested event
    // loop can deliver clicks meanwhile.
    if (m_running || !m_nextEnabled) {
        return;
    }
    // Under the finish caption, the install callback receives the whole manifest, including files
    // that needed no update, and finished is emitted after it returns.
    if (m_nextCaption == FinishCaption) {
        m_nextEnabled = false;
        m_nextCaption = QStringLiteral("复制新文件中..");
        m_cancelEnabled = false;
        emit stateChanged();
        m_install(m_manifest);
        emit finished();
        return;
    }
    setPage(1);
    m_gaugeMaximum = 100;
    m_gaugePosition = 0;
    m_lines = {FileLine{QStringLiteral("分析文件升级信息..."), {}, {}, Mark::Working}};
    emit filesChanged();
    emit progressed();

    m_url = UpdateUrl::WithSlash(m_url);
    m_running = true;
    std::optional<std::vector<ManifestFile>> manifest = m_source.FetchManifest(m_url + m_settings.subSys + u".htm"_qs);
    m_running = false;
    // A failed fetch ends the click with an error box, and only the analysing line is listed.
    if (!manifest) {
        m_prompts.error(QStringLiteral("取得升级信息出错！"), QStringLiteral("错误提示"));
        return;
    }
    m_manifest = std::move(*manifest);
    downloadAll();
}

void UpdateWizard::downloadAll()
{
    m_lines.clear();
    for (const ManifestFile& file : m_manifest) {
        m_lines.push_back({file.name, {}, {}, Mark::None});
    }
    m_gaugePosition = 0;
    m_nextEnabled = false;
    m_nextCaption = DownloadingCaption;
    m_cancelEnabled = true;
    m_running = true;
    m_abandoned = false;
    m_meter.startPass(int(m_manifest.size()));
    emit filesChanged();
    emit stateChanged();

    // Every file must come, or the pass has not fetched the update.
    bool allFetched = true;
    bool completed = true;
    // The loop also checks m_abandoned, which FormClose sets, so closing the window during a
    // download stops the pass after the current file.
    for (size_t i = 0; i < m_manifest.size() && !m_abandoned; ++i) {
        m_meter.startFile(m_clock.elapsed());
        const std::optional<bool> result = fetchFile(m_lines[i], m_manifest[i]);
        m_meter.finishFile(m_clock.elapsed());
        emit filesChanged();
        emit progressed();
        if (!result) {
            // Only closing remains: the wizard cannot tell what needs fetching.
            m_prompts.error(u"\""_qs + m_manifest[i].datetime + u"\" 不是有效的日期时间"_qs, QStringLiteral("错误"));
            completed = false;
            break;
        }
        // A skipped or failed file does not stop the pass; later files are still tried, and the
        // combined result chooses the caption.
        allFetched = allFetched && *result;
    }
    m_running = false;
    m_cancelEnabled = false;
    m_source.disconnect();
    if (completed && !m_abandoned) {
        m_nextEnabled = true;
        // Finish is offered only when the pass ended on page 1 and no file failed; otherwise the
        // continue caption leads a next click to fetch the manifest again and repeat the pass.
        m_nextCaption = m_page == 1 && allFetched ? FinishCaption : ContinueCaption;
    }
    emit stateChanged();
    // The error box comes after stateChanged, so the window already shows the new caption while
    // the box is open.
    if (completed && !m_abandoned && !allFetched) {
        m_prompts.error(QStringLiteral("有文件未能下载，升级没有完成，请继续下载！"), QStringLiteral("错误提示"));
    }
}

std::optional<bool> UpdateWizard::fetchFile(FileLine& line, const ManifestFile& file)
{
    line.mark = Mark::Working;
    line.datetime = file.datetime;
    emit filesChanged();
    const std::optional<QString> relative = SafeRelativePath(file.name);
    if (!relative) {
        line.mark = Mark::Failed;
        log(file.name + QStringLiteral(" 文件名不安全，跳过") + LineEnd);
        return false;
    }
    // The remote address uses the name as listed, while the local paths use the checked relative
    // form.
    const QString address = m_url + file.name;
    const QString localFile = m_settings.folder + u"update/"_qs + *relative;
    // Downloads grow apart from the update and join it only whole and verified.
    const QString partialFile = m_settings.folder + u"partial/"_qs + *relative;
    log(QStringLiteral("连接远程文件：") + address + LineEnd);

    // A file not yet present in the current directory is always fetched; an installed file is
    // fetched only when the manifest time is later. An unreadable manifest time returns nullopt,
    // which ends the pass.
    if (const std::optional<QDateTime> installed = FileTimeOf(QDir(m_currentDirectory).filePath(*relative))) {
        const std::optional<QDateTime> time = Manifest::TimeOf(file);
        if (!time) {
            return std::nullopt;
        }
        if (!later(*time, *installed)) {
            line.status = QStringLiteral("不需更新");
            line.mark = Mark::NotNeeded;
            log(file.name + QStringLiteral("文件不需要更新，跳过下载") + LineEnd);
            return true;
        }
        line.status = QStringLiteral("需要升级");
    } else {
        line.status = QStringLiteral("需要创建");
    }
    emit filesChanged();
    QDir().mkpath(QFileInfo(partialFile).absolutePath());
    bool result = m_download.DownloadFile(address, partialFile, file.size);
    // A download that reports success must still match the manifest's hash before it may enter the
    // update folder.
    if (result && !Manifest::HashHolds(file, partialFile)) {
        // A wrong file would only be resumed; the next attempt starts it afresh.
        QFile::remove(partialFile);
        log(file.name + QStringLiteral(" 文件校验失败，已删除") + LineEnd);
        result = false;
    }
    if (result) {
        QDir().mkpath(QFileInfo(localFile).absolutePath());
        // Any older copy is removed first, because QFile::rename does not overwrite an existing
        // file.
        QFile::remove(localFile);
        result = QFile::rename(partialFile, localFile);
    }
    line.mark = result ? Mark::Done : Mark::Failed;
    return result;
}

void UpdateWizard::btn_preClick()
{
    // Going back cancels the file download and quits any manifest wait before the page changes;
    // because setPage clamps, going back from page 0 stays on page 0.
    Button2Click();
    m_source.disconnect();
    setPage(m_page - 1);
}

void UpdateWizard::Button2Click()
{
    m_download.cancel();
    log(QStringLiteral("已中断下载;") + LineEnd);
}

bool UpdateWizard::FormCloseQuery()
{
    const QString title = QStringLiteral("信息提示");
    // Closing is refused when the user answers no to either question; under the finish caption the
    // files are downloaded but not yet installed.
    if (downloading() && !m_prompts.ask(QStringLiteral("正在下载文件，要退出吗？"), title)) {
        return false;
    }
    if (m_nextCaption == FinishCaption && !m_prompts.ask(QStringLiteral("文件下载已经完成，但并没有更新文件，要退出吗？"), title)) {
        return false;
    }
    return true;
}

void UpdateWizard::FormClose()
{
    // m_abandoned is set before the cancel so that, when the current download call returns,
    // downloadAll leaves its loop and keeps next disabled.
    m_abandoned = true;
    m_download.cancel();
    m_source.disconnect();
}

void UpdateWizard::setPage(int page)
{
    // The page is clamped to 0 or 1, and returning to page 0 always re-enables next with its first
    // caption.
    m_page = qBound(0, page, 1);
    if (m_page == 0) {
        m_nextEnabled = true;
        m_nextCaption = NextCaption;
    }
    emit stateChanged();
}

void UpdateWizard::log(const QString& text)
{
    emit logged(text);
}
