#pragma once

#include <sys/types.h>

#include "engine/scene/Node.h"

namespace engine {

/// A row of a table view: a node that remembers which row it shows (-1 = none).
class TableViewCell : public Node {
public:
    CREATE_FUNC(TableViewCell)

    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }
    /// Forgets the row (index -1), before the cell is reused.
    virtual void reset() { _idx = -1; }

protected:
    TableViewCell() = default;

    ssize_t _idx = -1;
};

}  // namespace engine
