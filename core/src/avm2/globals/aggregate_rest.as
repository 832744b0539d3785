// The library's other script (script 0): every definition that is not
// top-level, in the order their initialisation needs.
include "Date.as";
include "Math.as";
include "RegExp.as";
include "flash/events/Event.as";
include "flash/events/EventDispatcher.as";
include "flash/utils/getTimer.as";
include "flash/geom/Point.as";
include "flash/display/Graphics.as";
