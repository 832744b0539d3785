function Counter(step) { this.n = 0; this.step = step; }
Counter.prototype.add = function (a, b) { this.n = (this.n + a * this.step + b) % 1000003; return this; };
Object.defineProperty(Counter.prototype, "value", { get: function () { return this.n; } });
var c = new Counter(3), s = 0;
for (var i = 0; i < 5000000; i++) { c.add(i, 1); s = (s + c.value) % 1000003; }
(typeof print !== 'undefined' ? print : console.log)("methods " + s);
