/*
 * Drives a hidden web page that turns coordinates into addresses. LoadAddressPage picks the page
 * by the configured method and waits for it with the shared reset flag set; ResolveOnPage refuses
 * while that flag is set, empties the page's address field, runs the page's lookup and polls the
 * field until text appears or the configured interval runs out.
 */
#include "addresspage.h"

#include "mappage.h"
#include "mapscripts.h"
#include "mapstate.h"
#include "maptypes.h"
#include "pumpwait.h"
#include "sysconfig.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

// A page that never completes still lets the caller go on after this long.
constexpr int ReadyWaitMs = 60'000;

// The address page of each method.
QString pageOf(const QString& method)
{
    static const std::pair<QStringView, QStringView> Pages[] = {
        {u"51地图", u"51MAP_GET_ADDRESS.htm"},
        {u"百度地图", u"BAIDUMAP_GET_ADDRESS.htm"},
        {u"谷歌地图", u"GOOGLEMAP_GET_ADDRESS.htm"},
    };
    for (const auto& [name, page] : Pages) {
        if (name == method) {
            return page.toString();
        }
    }
    return {};
}

const QString False = QStringLiteral("false");

} // namespace

AddressPage::AddressPage(SysConfig& config, MapState& state, MapPage& page, PumpWait& wait, QString programDirectory)
    : m_config(config)
    , m_state(state)
    , m_page(page)
    , m_wait(wait)
    , m_programDirectory(std::move(programDirectory))
{
}

bool AddressPage::LoadAddressPage()
{
    // Set before stopping the page so that ResolveOnPage calls made while the wait pumps events
    // return "false" instead of scripting a half-loaded page.
    m_state.AD_WEB_RESET_flag = true;
    m_page.stop();
    // Proxy parameters are fetched only when the proxy and its automatic parameters are both on
    // and a fetcher has been set.
    if (m_config.AD_proxy_switch == SwitchOn && m_config.AD_proxy_autogetparam.trimmed() == SwitchOn && fetchProxyParams) {
        fetchProxyParams();
    }
    m_page.load(QDir(m_programDirectory).filePath(MapPagesFolder + u'/' + pageOf(m_config.ditu_ad.trimmed())));
    // Returns whether the page completed within a minute; the flag is cleared either way.
    const bool loaded = m_wait.waitUntil([this] { return m_page.complete(); }, ReadyWaitMs);
    m_state.AD_WEB_RESET_flag = false;
    return loaded;
}

void AddressPage::StopPage()
{
    m_page.stop();
}

std::optional<QString> AddressPage::addressShown()
{
    // The field's value is copied into a page global, which readGlobal then reads; an empty
    // optional means the read gave nothing.
    m_page.runScript(QStringLiteral("window.__t_address = document.getElementById('t_address').value;"), {});
    const std::optional<QVariant> value = m_page.readGlobal(QStringLiteral("__t_address"));
    return value ? std::optional(value->toString()) : std::nullopt;
}

QString AddressPage::ResolveOnPage(const QString& lng, const QString& lat)
{
    const std::optional<QString> x = MapScripts::JsNumber(lng);
    const std::optional<QString> y = MapScripts::JsNumber(lat);
    // Coordinates that are not numbers, or a page being reloaded, give "false" without touching
    // the page.
    if (m_state.AD_WEB_RESET_flag || !x || !y) {
        return False;
    }
    m_wait.waitUntil([this] { return m_page.complete() || m_config.ditu_on_off != SwitchOn; }, ReadyWaitMs);
    // Emptied first so a value left by the previous lookup is not taken as this point's answer.
    m_page.runScript(QStringLiteral("document.getElementById('t_address').value = '';"), {});
    // The page's point takes degrees times 100000, e.g. 113.264385 becomes 11326438.5.
    m_page.runScript(QStringLiteral("\r\n point=new LTPoint((parseFloat(") + *x + QStringLiteral(")) * 100000, (parseFloat(") + *y
                         + QStringLiteral(")) * 100000 ); \r\n GA_GetAddress(point);"),
                     {});
    // Each read waits for the page's answer, so events go on between the reads.
    QElapsedTimer waited;
    waited.start();
    std::optional<QString> address = addressShown();
    // Polls until a non-blank address or GET_AD_WEB_runinterval milliseconds have passed; with an
    // interval of 0 only the first read counts.
    while ((!address || address->trimmed().isEmpty()) && waited.elapsed() < m_config.numberOf(&SysConfig::GET_AD_WEB_runinterval)) {
        address = addressShown();
    }
    return address && !address->trimmed().isEmpty() ? *address : False;
}
