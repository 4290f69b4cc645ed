// Keeps the widget fixture library non-empty while it has no files of its own.
int kestrovaGuiSupportAnchor = 0;
