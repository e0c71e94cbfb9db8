/*
 * Provides the QString instantiation that the header's extern template declaration refers to.
 */
#include "ui/zyn_utils/ordered_children_forest_impl.h"

namespace zyn {

template class OrderedChildrenForest<QString>;

}  // namespace zyn
