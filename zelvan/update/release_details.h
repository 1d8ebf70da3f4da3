#pragma once

#include "zelvan/strings/update_strings.h"
#include "zelvan/update/release.h"

#include <QString>

// A byte count in B, KB, MB or GB: whole numbers in bytes and from 100 up, else one decimal.
QString zelvanFormatSize(qint64 bytes);

// The details line of a newer release: its date (the first ten characters of the publication time, when
// there are so many) and its size (when above 0), joined by "  ·  ".
QString zelvanReleaseDetails(const ZelvanRelease &release, const ZelvanUpdateStrings &strings);
