/*
 * Ties one engine batch to a scope: the constructor begins it, commit ends it, and the destructor
 * rolls back whatever is still open.
 */
#include "engines/Batch.h"

#include "engines/Engine.h"
#include "engines/IgnoredErrors.h"

namespace pellmor::data {

Batch::Batch(Engine& engine)
    : engine_(engine)
{
    engine_.beginBatch();
}

Batch::~Batch() noexcept
{
    if (open_)
        ignoringErrors("roll back an unfinished batch", [this] { engine_.rollbackBatch(); });
}

void Batch::commit()
{
    // Cleared before the commit, so after a failed commit, already rolled back here, the
    // destructor does not roll back a second time.
    open_ = false;
    try {
        engine_.commitBatch();
    } catch (...) {
        ignoringErrors("roll back a batch whose commit failed", [this] { engine_.rollbackBatch(); });
        throw;
    }
}

bool Batch::lostByEngine() const { return open_ && !engine_.inBatch(); }

} // namespace pellmor::data
