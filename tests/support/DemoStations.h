#pragma once

#include <QByteArray>

namespace velmora::test
{

class ServiceDouble;
class StreamServer;

// A small catalogue of stations whose streams are endless MP3 made here, paced in real time:
// what the demo run and the window benchmark play.
namespace DemoStations
{
constexpr int Count = 3;

// Routes "/demo/<id>.mp3" for every station on `streams`, each served for up to `maxMs`.
void addStreams(StreamServer &streams, int maxMs);
// The catalogue answer naming those streams.
QByteArray catalogue(const StreamServer &streams);
// Answers the catalogue requests of `service` with it (the installation settings must be
// loaded: the answers are enciphered with their key).
void answerCatalogue(ServiceDouble &service, const StreamServer &streams);
} // namespace DemoStations

} // namespace velmora::test
