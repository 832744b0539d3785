function walk(a, f) { for (var i = 0; i < a.length; i++) f(a[i]); }
function main() {
  var a = []; for (var i = 0; i < 1000; i++) a[i] = i;
  var sum = 0;
  var add = function (x) { sum = (sum + x * 7) % 1000003; };
  for (var k = 0; k < 2000; k++) walk(a, add);
  return sum;
}
(typeof print !== 'undefined' ? print : console.log)("closures " + main());
