// lansong-cli's words at a wall: what was met, what to open, how to go on (see wall_stop.h).
#include "app/cli/wall_stop.h"

namespace lansong::cli {

std::string wallStopText(Language language, const MetWall& wall, const std::string& command) {
    const std::string line = std::to_string(wall.line);
    if (language == Language::chinese) {
        const std::string what = wall.wall == Wall::login ? "需要登录" : "需要通过验证";
        const std::string pass = wall.wall == Wall::login ? "登录" : "通过验证";
        return "第" + line + "行" + what + "，任务已暂停。请在浏览器中打开 " + wall.address + " " +
               pass + "，然后继续：\n  " + command;
    }
    const std::string what = wall.wall == Wall::login ? "login required" : "verification required";
    const std::string pass = wall.wall == Wall::login ? "log in" : "pass the check";
    return "line " + line + ": " + what + "; the job stopped there. Open " + wall.address +
           " in your browser, " + pass + ", then go on with:\n  " + command;
}

}  // namespace lansong::cli
