#pragma once

#include "DecoderHooks.h"
#include "TRecordPane.h"

// Hands each recorded frame to the pane, as the window's decoder hooks do.
struct PaneHooks : DecoderHooks {
    explicit PaneHooks(TRecordPane* pane) : m_pane(pane) {}
    void appendRecord(const MeterReading& reading) override { m_pane->appendRecord(reading); }
    TRecordPane* m_pane;
};
