#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each row of a table of cases after its `name` field, so a failure
// says which row it was.
struct RowName {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};
