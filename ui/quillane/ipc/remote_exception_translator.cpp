/*
 * Looks up the maker registered for a RemoteException's transported type name and returns what it
 * makes; any other error comes back as the same pointer.
 */
#include "ui/quillane/ipc/remote_exception_translator.h"

namespace quillane {

std::exception_ptr RemoteExceptionTranslator::translate(std::exception_ptr error) const {
    try {
        std::rethrow_exception(error);
    } catch (const RemoteException& remote) {
        const auto found = makers_.constFind(remote.originalExceptionClass());
        if (found != makers_.constEnd()) return found.value()(remote);
    } catch (...) {
    }
    return error;
}

}  // namespace quillane
