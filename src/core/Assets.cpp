// The pictures, fonts and certificates are compiled into the resource library. Calling its
// initialiser from the core makes every program that links the core load that library and
// registers the assets before main(), whether the libraries are shared or static (a second
// registration of the same data is ignored).
int qInitResources_kestrova_assets();

namespace {
const int kestrovaAssetsRegistered = qInitResources_kestrova_assets();
}
