#pragma once

#include "filedownload.h"
#include "manifest.h"
#include "manifestsource.h"
#include "transfermeter.h"
#include "updatersettings.h"

#include <QElapsedTimer>
#include <QObject>

class UpdaterPrompts;

// The update wizard's behaviour: the server choice, the manifest, the downloads with their
// statuses and the hand-over to the installation. The window shows this state and forwards
// its clicks.
class UpdateWizard final : public QObject {
    Q_OBJECT

public:
    static const QString NextCaption;
    static const QString FinishCaption;
    static const QString ContinueCaption;
    static const QString DownloadingCaption;

    enum class Mark { None, Working, Done, Failed, NotNeeded };
    struct FileLine {
        QString name;
        QString datetime;
        QString status;
        Mark mark = Mark::None;
    };

    // currentDirectory: where installed files are looked up (the client starts the updater in
    // its program folder). install: the installation of the downloaded files.
    UpdateWizard(UpdaterSettings settings, UpdaterPrompts& prompts, QString currentDirectory,
                 std::function<void(const std::vector<ManifestFile>&)> install, FileDownload::Limits limits = {});
    ~UpdateWizard() override;

    const UpdaterSettings& settings() const { return m_settings; }
    int page() const { return m_page; }
    const QString& url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    const QString& nextCaption() const { return m_nextCaption; }
    bool nextEnabled() const { return m_nextEnabled; }
    bool preEnabled() const { return m_page > 0; }
    bool cancelEnabled() const { return m_cancelEnabled; }
    const std::vector<FileLine>& files() const { return m_lines; }
    // Label4 and the gauge.
    const QString& bytesText() const { return m_bytesText; }
    qint64 gaugeMaximum() const { return m_gaugeMaximum; }
    qint64 gaugePosition() const { return m_gaugePosition; }
    const TransferMeter& meter() const { return m_meter; }
    bool downloading() const { return m_running || m_source.connected(); }

    void ListBox_serversClick(const QString& name);
    void btn_nextClick();
    void btn_preClick();
    void Button2Click();
    // False keeps the window open.
    bool FormCloseQuery();
    void FormClose();
    // A line for the log box; installing writes there too.
    void log(const QString& text);

signals:
    void stateChanged();
    void filesChanged();
    void progressed();
    void logged(const QString& text);
    // The installation is over; the updater ends.
    void finished();

private:
    void downloadAll();
    // The file's result (a failure stops nothing), or nullopt for a manifest time that does
    // not read, which ends the pass.
    std::optional<bool> fetchFile(FileLine& line, const ManifestFile& file);
    void setPage(int page);

    UpdaterSettings m_settings;
    UpdaterPrompts& m_prompts;
    QString m_currentDirectory;
    std::function<void(const std::vector<ManifestFile>&)> m_install;
    ManifestSource m_source;
    FileDownload m_download;
    TransferMeter m_meter;
    QElapsedTimer m_clock;

    int m_page = 0;
    QString m_url;
    QString m_nextCaption;
    bool m_nextEnabled = true;
    bool m_cancelEnabled = false;
    bool m_running = false;
    bool m_abandoned = false;
    std::vector<ManifestFile> m_manifest;
    std::vector<FileLine> m_lines;
    QString m_bytesText;
    qint64 m_gaugeMaximum = 100;
    qint64 m_gaugePosition = 0;
};
