// Which addresses are item pages: those of the hosts the extension may read (its manifest's
// host_permissions) in the sites' two forms, …/item.htm?id=N (Taobao, Tmall) and
// …/offer/N.html (1688). An item is known by its host and number, whatever else its address
// carries (tracking parameters, a chosen colour).

const api = globalThis.browser ?? globalThis.chrome;

export function itemHosts() {
    const patterns = api.runtime.getManifest().host_permissions ?? [];
    return patterns.map((pattern) => /^[^:]+:\/\/([^/:]+)\//.exec(pattern))
        .filter((match) => match !== null)
        .map((match) => match[1]);
}

// { key, address } of an item page's address: the address in its plain form; null for any
// other address.
export function itemOf(address, hosts = itemHosts()) {
    let url;
    try {
        url = new URL(address);
    } catch {
        return null;
    }
    if ((url.protocol !== 'http:' && url.protocol !== 'https:') || !hosts.includes(url.hostname)) {
        return null;
    }
    const id = url.searchParams.get('id');
    if (/\/item\.htm$/.test(url.pathname) && id !== null && /^\d{1,20}$/.test(id)) {
        return {
            key: `${url.hostname}#${id}`,
            address: `${url.protocol}//${url.host}${url.pathname}?id=${id}`,
        };
    }
    const offer = /^\/offer\/(\d{1,20})\.html$/.exec(url.pathname);
    if (offer !== null) {
        return {
            key: `${url.hostname}#${offer[1]}`,
            address: `${url.protocol}//${url.host}/offer/${offer[1]}.html`,
        };
    }
    return null;
}

export function isItemPage(address) { return itemOf(address) !== null; }

// The item addresses among `addresses` (a page's links in page order), each item once.
export function itemAddressesOf(addresses) {
    const hosts = itemHosts();
    const seen = new Set();
    const items = [];
    for (const address of addresses) {
        const item = itemOf(address, hosts);
        if (item === null || seen.has(item.key)) continue;
        seen.add(item.key);
        items.push(item.address);
    }
    return items;
}

// The patterns of item pages, for the page menu's entry.
export function itemPagePatterns() {
    return itemHosts().flatMap((host) => [`*://${host}/*item.htm*`, `*://${host}/offer/*`]);
}
