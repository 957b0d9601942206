/*
 * Handles a close request on the client core. Settings and grid layouts are saved before the
 * question, so a declined close still keeps them. Only a Yes shuts the map and address work down.
 */
#include "closesequence.h"

#include "clientcore.h"
#include "prompter.h"
#include "sysconfig.h"

CloseSequence::CloseSequence(ClientCore& core, CloseView& view)
    : m_core(core)
    , m_view(view)
{
}

bool CloseSequence::CloseRequested()
{
    if (m_core.started) {
        SaveConfig(m_core.config, m_core.configPath());
        m_view.saveLayouts();
    }
    if (m_core.prompter.messageBox(QStringLiteral("确定要退出吗？"), QStringLiteral("提示"), PromptIcon::Question,
                                   PromptButtons::YesNo)
        != PromptAnswer::Yes) {
        return false;
    }
    m_core.flags.ListRefreshing = true;
    // The switches are set to 关闭 only after SaveConfig above, so the saved file keeps the user's
    // own map settings.
    m_core.config.ditu_on_off = QStringLiteral("关闭");
    m_core.config.link_ditu_show = QStringLiteral("关闭");
    m_core.mapBridge.StopPage();
    if (m_core.geo.stopAddressPage) {
        m_core.geo.stopAddressPage();
    }
    m_core.mapPipeline.stop();
    return true;
}
