#pragma once

#include <ioapi.h>

class QFile;

// minizip's file routines over a QFile, so that archives reach any path the program can name
// (Persian folder names on Windows too) and write errors come back as errors. The file is
// opened with the mode minizip asks for and closed when it is done (a written one forced to the
// disk first); the QFile itself stays the caller's.
void fillQFileIo(zlib_filefunc64_def *def, QFile *file);
