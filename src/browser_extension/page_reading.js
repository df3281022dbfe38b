// What the extension reads of a page, run inside the page (in the extension's own world: the
// page's scripts and the extension's never meet). Each function stands alone, as the browsers
// inject it.

// The page as the user sees it, once it has settled (no element added for `quietMs`, or
// `longestMs` at most): its address, its document after its scripts ran (the page's data
// script with it), and the description's content when the page has loaded it into the first of
// `descriptionPlaces` that holds something.
export async function readShownPage(descriptionPlaces, quietMs, longestMs) {
    await new Promise((settled) => {
        let quiet;
        const done = () => {
            observer.disconnect();
            clearTimeout(quiet);
            clearTimeout(longest);
            settled();
        };
        const observer = new MutationObserver(() => {
            clearTimeout(quiet);
            quiet = setTimeout(done, quietMs);
        });
        observer.observe(document.documentElement, {childList: true, subtree: true});
        quiet = setTimeout(done, quietMs);
        const longest = setTimeout(done, longestMs);
    });
    const doctype = document.doctype ? new XMLSerializer().serializeToString(document.doctype) : '';
    let description = '';
    for (const place of descriptionPlaces) {
        const found = document.querySelector(place);
        if (found !== null &&
            (found.querySelector('img') !== null || found.textContent.trim() !== '')) {
            description = found.innerHTML;
            break;
        }
    }
    return {
        url: location.href,
        html: doctype + '\n' + document.documentElement.outerHTML,
        description,
    };
}

// Every link's address, in page order.
export function readLinks() {
    return Array.from(document.querySelectorAll('a[href]'), (link) => link.href);
}
