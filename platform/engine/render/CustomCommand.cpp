/*
 * Wraps a callback as a render command: `init` sets the global order, and `execute` calls `func`
 * unless it is empty.
 */
#include "engine/render/CustomCommand.h"

namespace engine {

CustomCommand::CustomCommand() { _type = Type::CUSTOM; }

void CustomCommand::init(float globalOrder) { _globalOrder = globalOrder; }

void CustomCommand::init(float globalOrder, const AffineTransform& modelView, uint32_t flags) {
    _globalOrder = globalOrder;
    _modelView = modelView;
    _flags = flags;
}

void CustomCommand::execute() const {
    if (func) func();
}

}  // namespace engine
