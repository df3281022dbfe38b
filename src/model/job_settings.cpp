// The menu's job settings, chosen and kept (see job_settings.h).
#include "model/job_settings.h"

#include <vector>

#include "foundation/browser_cookies/browser_agent.h"
#include "foundation/edge_encoding.h"
#include "foundation/http_client.h"
#include "foundation/http_transport.h"
#include "foundation/native_path.h"
#include "model/browser_login_setting.h"

namespace lansong {
namespace {

constexpr const char* kBrowsersAgent = "browser";

void keep(const std::function<void(DesktopSettings&)>& change, const TellUser& tell) {
    if (updateDesktopSettings(change)) return;
    if (tell) {
        tell(GBK_TEXT("无法保存设置：") + displayPath(desktopSettingsPath()) +
             GBK_TEXT("\r\n请检查这个文件夹能否写入。"));
    }
}

}  // namespace

Text videoMenuCaption() {
    return GBK_TEXT("主图视频…");
}

Text atWallMenuCaption() {
    return GBK_TEXT("遇到登录或验证时…");
}

Text userAgentMenuCaption() {
    return GBK_TEXT("浏览器标识（User-Agent）…");
}

void chooseVideo(const PickOne& pick, const TellUser& tell) {
    if (!pick) return;
    const std::vector<Text> captions = {GBK_TEXT("下载（存为“主图视频.mp4”）"), GBK_TEXT("不下载")};
    const std::optional<std::size_t> picked =
        pick(GBK_TEXT("主图视频"), GBK_TEXT("宝贝有主图视频时："), captions,
             loadDesktopSettings().video ? 0 : 1);
    if (!picked || *picked >= captions.size()) return;
    keep([video = *picked == 0](DesktopSettings& settings) { settings.video = video; }, tell);
}

void chooseAtWall(const PickOne& pick, const TellUser& tell) {
    if (!pick) return;
    const std::vector<Text> captions = {
        GBK_TEXT("暂停任务，等我在浏览器中登录或通过验证后继续"),
        GBK_TEXT("记为失败，接着下载其余的地址"),
    };
    const std::optional<std::size_t> picked =
        pick(GBK_TEXT("遇到登录或验证时"), GBK_TEXT("遇到需要登录或通过验证的页面时："), captions,
             loadDesktopSettings().keepGoing ? 1 : 0);
    if (!picked || *picked >= captions.size()) return;
    keep([goOn = *picked == 1](DesktopSettings& settings) { settings.keepGoing = goOn; }, tell);
}

void chooseUserAgent(const PickOne& pick, const AskText& ask, const TellUser& tell) {
    if (!pick) return;
    const std::string saved = loadDesktopSettings().userAgent;
    const bool own = !saved.empty() && saved != kBrowsersAgent;
    const std::vector<Text> captions = {
        GBK_TEXT("程序默认（") + textOfUtf8(userAgentOf(HttpClientOptions())) + GBK_TEXT("）"),
        GBK_TEXT("所选登录浏览器的标识（与它的登录信息相配）"),
        own ? GBK_TEXT("自定义：") + textOfUtf8(saved) : GBK_TEXT("自定义…"),
    };
    const std::size_t current = saved.empty() ? 0 : own ? 2 : 1;
    const Text title = GBK_TEXT("浏览器标识");
    const std::optional<std::size_t> picked =
        pick(title, GBK_TEXT("下载时发送的浏览器标识（User-Agent）："), captions, current);
    if (!picked || *picked >= captions.size()) return;
    std::string agent;
    if (*picked == 1) {
        agent = kBrowsersAgent;
        if (!savedBrowserLogin() && tell) {
            tell(GBK_TEXT("还未选择登录所用的浏览器：请在右键菜单的“") + browserLoginMenuCaption() +
                 GBK_TEXT("”中选择，在那之前下载时发送程序默认的标识。"));
        }
    } else if (*picked == 2) {
        if (!ask) return;
        const std::optional<Text> typed =
            ask(title, GBK_TEXT("下载时发送的User-Agent："), own ? textOfUtf8(saved) : Text());
        if (!typed) return;
        agent = utf8OfText(trimText(*typed));
        // Nothing typed is the program's own again.
        if (!agent.empty() && !isSendableUserAgent(agent)) {
            if (tell) {
                tell(GBK_TEXT("浏览器标识只能由1到1024个英文字母、数字、空格和标点组成，未保存。"));
            }
            return;
        }
    }
    keep([agent](DesktopSettings& settings) { settings.userAgent = agent; }, tell);
}

std::string jobUserAgent(const DesktopSettings& settings, Text& problem) {
    problem.clear();
    if (settings.userAgent != kBrowsersAgent) {
        return isSendableUserAgent(settings.userAgent) ? settings.userAgent : std::string();
    }
    const std::optional<BrowserChoice> choice = savedBrowserLogin();
    const std::string agent = choice ? browserUserAgent(findCookieDatabase(*choice)) : "";
    if (agent.empty()) {
        problem = choice
                      ? GBK_TEXT("所选浏览器的资料中找不到它的版本，本次下载发送程序默认的标识。")
                      : GBK_TEXT("还未选择登录所用的浏览器，本次下载发送程序默认的标识。");
    }
    return agent;
}

}  // namespace lansong
