// The popup menu "右键菜单" and the clickable parts of the window that are not part of a job:
// the maker's pages, the customer-service chat by the hour, and the help page.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/clock.h"
#include "foundation/text.h"
#include "model/maker_addresses.h"
#include "model/opener.h"
#include "model/pick_one.h"

namespace lansong {

enum class MenuCommand {
    openShop,
    favouriteShop,
    favouriteServiceShop,
    openSite,
    downloadNewVersion,
    openPromotedProgram,
    chooseBrowserLogin,
    chooseVideo,
    chooseAtWall,
    chooseUserAgent,
    continueUnfinishedJob,
    installBrowserExtension,
    showHelp,
    closeProgram,
};

struct MenuEntry {
    bool separator = false;
    MenuCommand command = MenuCommand::openShop;  // unused for a separator
    Text caption;
};

const Text& contextMenuTitle();
// In the order the menu shows them, separators included; an entry whose address is empty is
// left out, and so is a separator that would then begin or end the menu or follow another.
std::vector<MenuEntry> contextMenuEntries(const MakerAddresses& addresses);
// The address an entry opens; empty for help and close.
Text menuAddress(MenuCommand command, const MakerAddresses& addresses);

// Customer service 1 from 09:00 to 17:59, customer service 2 at every other hour.
Text serviceChatAddressAt(int hour, const MakerAddresses& addresses);

// The help page's place: the program's data folder, which stands in for the Windows folder.
Text helpFilePath();
// Writes the page there unless a file of that name exists that this version of the program
// wrote (the version is kept in the desktop settings; the data folder is made first, one level
// at a time), then opens it. So an upgrade brings its own page.
void showHelpFile(Opener& opener, const Bytes& helpPage);

// Creates every missing folder of `path`, one level at a time; true when it exists afterwards.
bool createFolderPath(const Text& path);

class MenuActions {
public:
    MenuActions(Opener& opener, const Clock& clock, Bytes helpPage,
                std::function<void()> closeProgram,
                MakerAddresses addresses = builtInMakerAddresses());

    // An entry or click whose address is empty does nothing.
    void run(MenuCommand command);
    // A click on servicePicture: the chat of the hour now.
    void openServiceChat();
    // A click on counterLabel: the maker's shop favourites, as the menu's second entry.
    void openShopFavourites() { run(MenuCommand::favouriteShop); }
    void showHelp() { run(MenuCommand::showHelp); }
    Opener& opener() { return opener_; }
    // How the view lets the user pick (the browser whose login the jobs use, the jobs'
    // settings), type an agent of their own, and be told what went wrong.
    void setPicker(PickOne pick) { pick_ = std::move(pick); }
    void setTextAsker(AskText ask) { ask_ = std::move(ask); }
    void setTeller(TellUser tell) { tell_ = std::move(tell); }
    // How the view lets the user choose a job folder and continues the job there.
    void setJobContinuer(std::function<void()> chooseAndContinue) {
        continueJob_ = std::move(chooseAndContinue);
    }

    // How the view tells the user how to install the browser extension.
    void setExtensionGuide(std::function<void()> showGuide) {
        showExtensionGuide_ = std::move(showGuide);
    }

    // The menu the views build, in its order.
    const std::vector<MenuEntry>& menuEntries() const { return menuEntries_; }
    // A link label is shown only with an address to open.
    Text linkAddress(Control link) const { return linkAddressOf(link, addresses_); }
    // The picture answers a click when a chat address is set, counterLabel when the shop
    // favourites' is.
    bool servicePictureClickable() const;
    bool counterClickable() const { return !addresses_.shopFavourite.empty(); }

private:
    void chooseBrowserLogin();

    Opener& opener_;
    const Clock& clock_;
    Bytes helpPage_;
    std::function<void()> closeProgram_;
    PickOne pick_;
    AskText ask_;
    TellUser tell_;
    std::function<void()> continueJob_;
    std::function<void()> showExtensionGuide_;
    MakerAddresses addresses_;
    std::vector<MenuEntry> menuEntries_;
};

}  // namespace lansong
