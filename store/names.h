#pragma once

#include <QString>

#include <optional>

namespace fb {
class Attachment;
}

namespace store {

// The NAME of the row with this ID in a directory table (BUH_ACCOUNT, ORGANIZATION); nothing
// when there is no such row.
std::optional<QString> readName(fb::Attachment& attachment, const char* table, int id);

} // namespace store
