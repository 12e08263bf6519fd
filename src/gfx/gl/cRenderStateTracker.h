// The render-state object of the graphics context: the pending state that callers edit, the state
// last applied to GL, and a stack of saved pending states. Applying compares the two 8-byte words
// and issues GL calls only for the fields that differ, as a state cache should.
#pragma once

#include "contract/renderRecords.h"

#include <vector>

class cRenderStateTracker {
public:
    cRenderStateTracker();

    RenderState& pending() { return m_pending; }
    const RenderState& applied() const { return m_applied; }

    // Issues the GL calls for every field that differs between pending and applied state, in a
    // fixed order, then records the pending state as applied.
    void apply();
    // Makes the next apply issue every field (the applied state becomes the complement of the pending).
    void forgetApplied();

    void push() { m_stack.push_back(m_pending); }
    // Pending = top of the stack, which is removed; an empty stack leaves the pending state unchanged.
    void pop();
    size_t depth() const { return m_stack.size(); }

    static constexpr size_t kReservedDepth = 100;

private:
    RenderState m_applied{};
    std::vector<RenderState> m_stack;
    RenderState m_pending{};
};
