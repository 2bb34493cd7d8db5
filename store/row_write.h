#pragma once

namespace store {

// What a write of one schedule entry found: the row was written, or it was no longer there
// (another seat or program deleted it meanwhile) and nothing was written.
enum class RowWrite { Stored, Gone };

} // namespace store
