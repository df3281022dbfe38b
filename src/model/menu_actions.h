// The popup menu "右键菜单" and the clickable parts of the window that are not part of a job:
// the maker's pages, the customer-service chat by the hour, and the help page.
#pragma once

#include <functional>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/clock.h"
#include "foundation/text.h"
#include "model/opener.h"

namespace lansong {

enum class MenuCommand {
    openShop,
    favouriteShop,
    favouriteServiceShop,
    openSite,
    downloadNewVersion,
    openPromotedProgram,
    showHelp,
    closeProgram,
};

struct MenuEntry {
    bool separator = false;
    MenuCommand command = MenuCommand::openShop;  // unused for a separator
    Text caption;
};

const Text& contextMenuTitle();
// In the order the menu shows them, separators included.
const std::vector<MenuEntry>& contextMenuEntries();
// The address an entry opens; empty for help and close.
Text menuAddress(MenuCommand command);

// Customer service 1 from 09:00 to 17:59, customer service 2 at every other hour.
Text serviceChatAddressAt(int hour);

// The help page's place: the program's data folder, which stands in for the Windows folder.
Text helpFilePath();
// Writes the page there unless a file of that name exists (the data folder is made first, one
// level at a time), then opens it. An existing file is never rewritten.
void showHelpFile(Opener& opener, const Bytes& helpPage);

// Creates every missing folder of `path`, one level at a time; true when it exists afterwards.
bool createFolderPath(const Text& path);

class MenuActions {
public:
    MenuActions(Opener& opener, const Clock& clock, Bytes helpPage,
                std::function<void()> closeProgram)
        : opener_(opener),
          clock_(clock),
          helpPage_(std::move(helpPage)),
          closeProgram_(std::move(closeProgram)) {}

    void run(MenuCommand command);
    // A click on servicePicture: the chat of the hour now.
    void openServiceChat();
    // A click on counterLabel: the maker's shop favourites, as the menu's second entry.
    void openShopFavourites() { run(MenuCommand::favouriteShop); }
    void showHelp() { run(MenuCommand::showHelp); }
    Opener& opener() { return opener_; }

private:
    Opener& opener_;
    const Clock& clock_;
    Bytes helpPage_;
    std::function<void()> closeProgram_;
};

}  // namespace lansong
