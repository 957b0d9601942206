/*
 * Each channel is a pair of LineQueues. The queue methods append to inputs, transferPass moves at
 * most one line from each input to its output, and the take methods read the outputs in priority
 * order. Removals and active fixes are taken oldest first, so none are reordered; other fixes are
 * taken newest first, so the freshest position wins. Each clear method drops the pending lines of
 * one stage only.
 */
#include "mapchannels.h"

namespace {

// Takes the oldest input line, so lines reach the output in the order they were queued; false when
// the input was empty.
bool move(LineChannel& channel)
{
    std::optional<QString> line = channel.input.takeOldest();
    if (!line) {
        return false;
    }
    channel.output.append(std::move(*line));
    return true;
}

} // namespace

void MapChannels::queueActive(const QString& line)
{
    ActiveMapChannel.input.append(line);
    // One active line feeds both steps, so the map and the address step each handle it
    // independently.
    ActiveAddressChannel.input.append(line);
}

void MapChannels::queueMap(const QString& line)
{
    MapChannel.input.append(line);
}

void MapChannels::queueAddress(const QString& line)
{
    AddressChannel.input.append(line);
}

void MapChannels::queueRemove(const QString& plate)
{
    // Uppercased so the removal names the plate as ShowVehicleOnMap sends it, which also
    // uppercases it.
    RemoveChannel.input.append(plate.toUpper());
}

MapChannels::Moved MapChannels::transferPass()
{
    Moved moved;
    // Example: with lines waiting only in the RemoveChannel and MapChannel inputs, one pass moves
    // one line from each and returns map 2, address 0.
    for (LineChannel* channel : {&RemoveChannel, &ActiveMapChannel, &MapChannel}) {
        moved.map += move(*channel) ? 1 : 0;
    }
    for (LineChannel* channel : {&ActiveAddressChannel, &AddressChannel}) {
        moved.address += move(*channel) ? 1 : 0;
    }
    return moved;
}

std::optional<MapChannels::MapLine> MapChannels::takeMapLine()
{
    if (std::optional<QString> line = RemoveChannel.output.takeOldest()) {
        return MapLine{std::move(*line), true, false};
    }
    if (std::optional<QString> line = ActiveMapChannel.output.takeOldest()) {
        return MapLine{std::move(*line), false, true};
    }
    if (std::optional<QString> line = MapChannel.output.takeNewest()) {
        return MapLine{std::move(*line), false, false};
    }
    return std::nullopt;
}

std::optional<MapChannels::MapLine> MapChannels::takeAddressLine()
{
    if (std::optional<QString> line = ActiveAddressChannel.output.takeOldest()) {
        return MapLine{std::move(*line), false, true};
    }
    if (std::optional<QString> line = AddressChannel.output.takeNewest()) {
        return MapLine{std::move(*line), false, false};
    }
    return std::nullopt;
}

void MapChannels::clearInputs()
{
    for (LineChannel* channel : {&RemoveChannel, &ActiveMapChannel, &MapChannel, &ActiveAddressChannel, &AddressChannel}) {
        channel->input.clear();
    }
}

void MapChannels::clearMapOutputs()
{
    for (LineChannel* channel : {&RemoveChannel, &ActiveMapChannel, &MapChannel}) {
        channel->output.clear();
    }
}

void MapChannels::clearAddressOutputs()
{
    ActiveAddressChannel.output.clear();
    AddressChannel.output.clear();
}
