// Boost.JSON's compiled part, built into the Windows programs.
#include <boost/json/src.hpp>
