#pragma once
// Tables of wordings: each written strategy is read as the same strategy in the reader's plainest
// words beside it, and each near miss is refused. The tests are defined once (wording_tables.cpp);
// each wording file instantiates them with its own tables.
#include <gtest/gtest.h>

namespace wording_tables {

struct Wording {
  const char* written;
  const char* plain;  // the same strategy in the reader's plainest words
};

class ReadsLikeThePlainWords : public testing::TestWithParam<Wording> {};

class RefusedWording : public testing::TestWithParam<const char*> {};

}  // namespace wording_tables
