#pragma once

// Per-hit data a part returns with a hit when the standard outputs do not suffice to shade it
// (the inner part of a part reference, the factors of a metaball hit). The caller owns it and
// deletes it through the virtual destructor when a nearer hit replaces its hit or once the hit
// has been shaded.
class NaRTExtraData {
public:
    NaRTExtraData() = default;
    NaRTExtraData(const NaRTExtraData&) = delete;
    NaRTExtraData& operator=(const NaRTExtraData&) = delete;
    virtual ~NaRTExtraData() = default;
};
