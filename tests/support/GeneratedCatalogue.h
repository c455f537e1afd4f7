#pragma once

#include <QByteArray>

#include <functional>

namespace velmora::test
{

// A whole one-page station catalogue answer (UpdateDBResp) with broadcasters, channels and
// streams numbered 1 to `stations`, one of each per number. The stream of number n has the
// address streamOf(n), "http://stream/<n>" without one.
QByteArray generatedCatalogue(int stations, const std::function<QByteArray(int)> &streamOf = {});

} // namespace velmora::test
