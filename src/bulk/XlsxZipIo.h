#pragma once

#include <ioapi.h>

class QIODevice;

// minizip's file routines over any QIODevice: a QFile for a workbook where it lies (Persian
// folder names included), a QBuffer for bytes in memory. The device is opened in the mode
// minizip asks for, unless it is open already, and closed when minizip is done with it only if
// these routines opened it; the device itself stays the caller's.
void fillXlsxDeviceIo(zlib_filefunc64_def *def, QIODevice *device);
