// The extension's one worker: the toolbar button, the page menu and 采集模式 send what the user
// sees to 岚松采集器 on this computer, through its native messaging host, and the button's badge
// says what became of it. Nothing is sent anywhere else.
import {isItemPage, itemAddressesOf, itemOf, itemPagePatterns} from './item_pages.js';
import {readLinks, readShownPage} from './page_reading.js';

const api = globalThis.browser ?? globalThis.chrome;

const HOST = 'lansong.collector';
// Below what the host takes (16 MiB), with room for the message's own words.
const MOST_BYTES = 15 * 1024 * 1024;
// Where the sites' pages put the description once they have loaded it; the first that holds
// something is taken.
const DESCRIPTION_PLACES = [
    '#J_DivItemDesc',
    '.desc-root',
    '#description',
    '[class*=\'descV8\']',
    '#detailContentContainer',
    '.de-description-detail',
    '#desc-lazyload-container',
];
const SETTLE_QUIET_MS = 500;
const SETTLE_LONGEST_MS = 5000;

const COLLECT_ITEM = 'collect-item';
const ADD_LINKS = 'add-links';

const BADGES = {
    sending: {text: '…', color: '#757575', title: '正在交给岚松采集器……'},
    sent: {text: '已发', color: '#2e7d32', title: '已交给岚松采集器，它正在下载。'},
    queued: {text: '排队', color: '#1565c0', title: '已交给岚松采集器，排在它手上的任务后面。'},
    failed: {text: '失败', color: '#c62828', title: '没有交给岚松采集器。'},
};

function createMenus() {
    api.contextMenus.removeAll(() => {
        api.contextMenus.create({
            id: COLLECT_ITEM,
            title: '用岚松采集此宝贝',
            contexts: ['page'],
            documentUrlPatterns: itemPagePatterns(),
        });
        api.contextMenus.create({
            id: ADD_LINKS,
            title: '把本页的宝贝链接加入岚松',
            contexts: ['page'],
            documentUrlPatterns: ['http://*/*', 'https://*/*'],
        });
    });
}

async function show(tabId, state, words) {
    const badge = BADGES[state];
    const title = words ? `${badge.title}\n${words}` : badge.title;
    await Promise
        .all([
            api.action.setBadgeText({tabId, text: badge.text}),
            api.action.setBadgeBackgroundColor({tabId, color: badge.color}),
            api.action.setTitle({tabId, title}),
        ])
        .catch(() => {});  // the tab may be gone
}

// The browsers' words when no host of that name is registered for this extension.
function hostMissing(error) {
    const words = String(error?.message ?? error);
    return /not found|No such native application|forbidden/i.test(words);
}

async function send(tab, message, byUser) {
    const bytes = new TextEncoder().encode(JSON.stringify(message)).length;
    if (bytes > MOST_BYTES) {
        await show(
            tab.id, 'failed',
            `这个页面太大了（${Math.ceil(bytes / 1048576)} MB），岚松采集器最多接收 15 MB。`);
        return false;
    }
    await show(tab.id, 'sending');
    let answer;
    try {
        answer = await api.runtime.sendNativeMessage(HOST, message);
    } catch (error) {
        if (hostMissing(error)) {
            await show(tab.id, 'failed', '这台电脑上没有装好岚松采集器：请先安装它，再点一次。');
            // Only a click opens a page; 采集模式 only marks the button.
            if (byUser) await api.tabs.create({url: api.runtime.getURL('not_installed.html')});
        } else {
            await show(tab.id, 'failed', String(error?.message ?? error));
        }
        return false;
    }
    if (answer?.ok === true) {
        await show(tab.id, answer.state === 'queued' ? 'queued' : 'sent');
        return true;
    }
    await show(tab.id, 'failed', String(answer?.error ?? '岚松采集器没有说明原因。'));
    return false;
}

async function inPage(tab, func, args = []) {
    const [done] = await api.scripting.executeScript({target: {tabId: tab.id}, func, args});
    return done?.result;
}

async function collectItem(tab, byUser) {
    let page;
    try {
        page = await inPage(
            tab, readShownPage, [DESCRIPTION_PLACES, SETTLE_QUIET_MS, SETTLE_LONGEST_MS]);
    } catch (error) {
        await show(tab.id, 'failed', `无法读取这个页面：${error?.message ?? error}`);
        return false;
    }
    const message = {kind: 'page', url: page.url, html: page.html};
    if (page.description !== '') message.description = page.description;
    return send(tab, message, byUser);
}

async function addLinks(tab) {
    let links;
    try {
        links = await inPage(tab, readLinks);
    } catch (error) {
        await show(tab.id, 'failed', `无法读取这个页面：${error?.message ?? error}`);
        return false;
    }
    const items = itemAddressesOf(links ?? []);
    if (items.length === 0) {
        await show(tab.id, 'failed', '这个页面上没有淘宝、天猫或1688的宝贝链接。');
        return false;
    }
    return send(tab, {kind: 'links', url: tab.url, items: items.slice(0, 2000)}, true);
}

// The toolbar button: the item of an item page, else the item links of the page.
function collectTab(tab) {
    return isItemPage(tab.url ?? '') ? collectItem(tab, true) : addLinks(tab);
}

// 采集模式: each item page the user opens is sent once in the browser's session.
async function collectOpened(tab) {
    const item = itemOf(tab.url ?? '');
    if (item === null) return;
    const {collectMode} = await api.storage.local.get('collectMode');
    if (collectMode !== true) return;
    const sentKey = `sent:${item.key}`;
    if ((await api.storage.session.get(sentKey))[sentKey]) return;
    // Marked before it goes, so that a reload while it is on its way sends nothing more.
    await api.storage.session.set({[sentKey]: true});
    if (!(await collectItem(tab, false))) await api.storage.session.remove(sentKey);
}

api.runtime.onInstalled.addListener(createMenus);
api.runtime.onStartup.addListener(createMenus);
api.action.onClicked.addListener((tab) => collectTab(tab));
api.contextMenus.onClicked.addListener((info, tab) => {
    if (tab === undefined) return;
    if (info.menuItemId === COLLECT_ITEM) collectItem(tab, true);
    if (info.menuItemId === ADD_LINKS) addLinks(tab);
});
api.tabs.onUpdated.addListener((tabId, change, tab) => {
    if (change.status === 'complete') collectOpened(tab);
});
