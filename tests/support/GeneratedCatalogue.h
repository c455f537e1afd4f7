#pragma once

#include <QByteArray>

namespace velmora::test
{

// A whole one-page station catalogue answer (UpdateDBResp) with broadcasters, channels and
// streams numbered 1 to `stations`, one of each per number.
QByteArray generatedCatalogue(int stations);

} // namespace velmora::test
