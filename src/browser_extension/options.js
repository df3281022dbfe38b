// The one option, 采集模式, kept in the extension's own storage. The box answers clicks at once;
// the stored choice shows once it is read, unless the user changed the box before.
const api = globalThis.browser ?? globalThis.chrome;
const box = document.getElementById('collectMode');
const saved = document.getElementById('saved');
let changed = false;

box.addEventListener('change', () => {
    changed = true;
    saved.textContent = '';
    api.storage.local.set({collectMode: box.checked}).then(() => {
        saved.textContent = box.checked ? '已打开' : '已关闭';
    });
});
api.storage.local.get('collectMode').then(({collectMode}) => {
    if (!changed) box.checked = collectMode === true;
});
