#pragma once

#include "linequeue.h"
#include "maphandoff.h"

// A channel's lines on their way: position processing appends to the input, the transfer
// thread moves them to the output, a display thread takes them from there.
struct LineChannel {
    LineQueue input;
    LineQueue output;
};

// The five channels between position processing and the map and address steps.
class MapChannels final : public MapHandOff {
public:
    LineChannel RemoveChannel;
    LineChannel ActiveMapChannel;
    LineChannel MapChannel;
    LineChannel ActiveAddressChannel;
    LineChannel AddressChannel;

    void queueActive(const QString& line) override;
    void queueMap(const QString& line) override;
    void queueAddress(const QString& line) override;
    // "停止监控车辆": the vehicle's marker goes from the map.
    void queueRemove(const QString& plate);

    // Moves at most one line per channel from its input to its output; how many lines went to
    // the map channels and how many to the address channels.
    struct Moved {
        int map = 0;
        int address = 0;
    };
    Moved transferPass();

    // The map thread's next line: removals, then the active target's fixes oldest first, then
    // other fixes newest first.
    struct MapLine {
        QString line;
        bool remove = false;
        bool active = false;
    };
    std::optional<MapLine> takeMapLine();
    // The address thread's next line: the active target's oldest first (remove unused), then
    // other fixes newest first.
    std::optional<MapLine> takeAddressLine();

    void clearInputs();
    void clearMapOutputs();
    void clearAddressOutputs();
};
