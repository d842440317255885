// A random source for tests: hands out the given draws in order and counts them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "machine/random.h"

namespace test_support {

class ScriptedRandom final : public machine::RandomSource {
public:
    ScriptedRandom(std::initializer_list<float> draws) : draws_(draws) {}
    explicit ScriptedRandom(std::vector<float> draws) : draws_(std::move(draws)) {}
    // The same draw, count times.
    ScriptedRandom(std::size_t count, float draw) : draws_(count, draw) {}

    // Running out of draws fails the test and stops the code under test, which might otherwise
    // wait for a number that never comes.
    float randomUnit() override {
        if (taken_ >= draws_.size()) {
            ADD_FAILURE() << "more than the " << draws_.size() << " scripted draws were asked for";
            throw std::out_of_range("scripted draws ran out");
        }
        return draws_[taken_++];
    }

    std::size_t taken() const { return taken_; }
    std::size_t remaining() const { return draws_.size() - taken_; }

private:
    std::vector<float> draws_;
    std::size_t taken_ = 0;
};

}  // namespace test_support
