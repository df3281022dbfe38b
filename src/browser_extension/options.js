// The one option, 采集模式, kept in the extension's own storage.
const api = globalThis.browser ?? globalThis.chrome;
const box = document.getElementById("collectMode");

const { collectMode } = await api.storage.local.get("collectMode");
box.checked = collectMode === true;
box.addEventListener("change", () => api.storage.local.set({ collectMode: box.checked }));
