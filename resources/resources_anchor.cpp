// The resource library needs one translation unit of its own; the assets themselves are
// compiled in by qt_add_resources.
int kestrovaResourcesAnchor = 0;
