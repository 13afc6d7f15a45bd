// The page's picture: the WebGL that draws what the program's drawing layer asks for
// (gfx/quad_layer_web.cpp). The program on the page's main thread only gathers each frame's
// quads and textures; the drawing runs in a Worker of its own on the canvas handed over to it
// (an OffscreenCanvas), so that making the WebGL context, uploading the pictures, compiling the
// shaders and the browser's work behind each draw stay off the main thread. A browser that
// cannot draw WebGL in a Worker draws on the page, with the same code.
//
// The same file is put in front of the program's glue (the page's side) and served on its own
// as the Worker (orvanta-picture.js), where it answers the page's messages. A second Worker of
// the same script compiles the page's WebAssembly meanwhile.

// What one frame asks of WebGL: drawn on `canvas` (an HTML canvas or an OffscreenCanvas); null
// when it gives no WebGL.
function makePictureRenderer(canvas) {
  const gl = canvas.getContext('webgl', {
    alpha: false, depth: false, stencil: false, antialias: false, premultipliedAlpha: true,
    preserveDrawingBuffer: false, powerPreference: 'low-power',
  });
  if (!gl) return null;

  // Each vertex: its place in units (x, y), texture coordinates and how much of the texel it
  // shows (s, t, 1 textured or 0 plain), its colour (r, g, b, a).
  const vertexFloats = 9;
  const maxQuads = 128;
  const vertexSource = `
attribute vec2 position;
attribute vec3 texcoord;
attribute vec4 colour;
uniform vec4 projection;
varying vec3 uv;
varying vec4 tint;
void main() {
    uv = texcoord;
    tint = colour;
    gl_Position = vec4(position * projection.xy + projection.zw, 0.0, 1.0);
}`;
  // Texture coordinates of an 800-texel image need more than half precision to land texel for
  // pixel. The texel scaled by the colour, as the fixed function modulates, or the colour alone;
  // mix() with a weight of 0 or 1 gives either end exactly.
  const fragmentSource = `
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D image;
varying vec3 uv;
varying vec4 tint;
void main() { gl_FragColor = mix(vec4(1.0), texture2D(image, uv.xy), uv.z) * tint; }`;

  function compile(kind, source) {
    const shader = gl.createShader(kind);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    return shader;
  }
  // Compiled and linked without asking how it went until the first draw, which then waits for it
  // once: a browser compiles meanwhile.
  const program = gl.createProgram();
  const shaders = [compile(gl.VERTEX_SHADER, vertexSource), compile(gl.FRAGMENT_SHADER, fragmentSource)];
  for (const shader of shaders) gl.attachShader(program, shader);
  ['position', 'texcoord', 'colour'].forEach((name, index) => gl.bindAttribLocation(program, index, name));
  gl.linkProgram(program);
  let linked = null;
  let projection = null;
  let projectedUnits = 0;

  // Each quad's corners come in the order of a strip (bottom left, bottom right, top left, top
  // right) and are drawn as two triangles that share the diagonal a strip has.
  const order = new Uint16Array(6 * maxQuads);
  for (let quad = 0; quad < maxQuads; ++quad) order.set([0, 1, 2, 2, 1, 3].map((corner) => 4 * quad + corner), 6 * quad);
  const indices = gl.createBuffer();
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
  gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, order, gl.STATIC_DRAW);
  const vertices = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
  gl.bufferData(gl.ARRAY_BUFFER, 4 * vertexFloats * 4 * maxQuads, gl.DYNAMIC_DRAW);
  const stride = 4 * vertexFloats;
  [[0, 2, 0], [1, 3, 2], [2, 4, 5]].forEach(([attribute, components, first]) => {
    gl.vertexAttribPointer(attribute, components, gl.FLOAT, false, stride, 4 * first);
    gl.enableVertexAttribArray(attribute);
  });
  gl.activeTexture(gl.TEXTURE0);

  // The program's texture names and their WebGL textures.
  const textures = new Map();
  let bound = null;

  function usable() {
    if (linked === null) {
      linked = gl.getProgramParameter(program, gl.LINK_STATUS);
      if (!linked) {
        for (const shader of shaders) {
          const log = gl.getShaderInfoLog(shader);
          if (log) console.warn(`orvanta: a drawing shader does not compile: ${log}`);
        }
        console.warn(`orvanta: the drawing program does not link: ${gl.getProgramInfoLog(program)}`);
      } else {
        gl.useProgram(program);
        projection = gl.getUniformLocation(program, 'projection');
      }
      for (const shader of shaders) gl.deleteShader(shader);
    }
    return linked;
  }

  return {
    // Fills texture `name` with `width` × `height` RGBA pixels, rows top first: linear
    // filtering, clamped at the edges (WebGL 1 samples a texture whose sides are not powers of
    // two as black otherwise), no mipmaps.
    texture(name, width, height, pixels) {
      if (pixels instanceof ImageBitmap) {
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
        gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
      }
      let texture = textures.get(name);
      if (!texture) textures.set(name, (texture = gl.createTexture()));
      gl.bindTexture(gl.TEXTURE_2D, texture);
      bound = texture;
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      if (pixels instanceof ImageBitmap) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    },
    // The PNG file `bytes` decoded by the browser as it is stored (no colour conversion, alpha
    // not premultiplied): a promise of the image, or of null when it does not decode.
    decode(bytes) {
      return createImageBitmap(new Blob([bytes], { type: 'image/png' }), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' })
        .catch((error) => {
          console.warn(`orvanta: a picture does not decode: ${error}`);
          return null;
        });
    },
    // Fills texture `name` from `decoding` (decode's promise); a promise of when it is done.
    png(name, decoding) {
      return decoding.then((image) => {
        if (!image) return;
        this.texture(name, image.width, image.height, image);
        image.close();
      });
    },
    drop(name) {
      const texture = textures.get(name);
      if (!texture) return;
      if (bound === texture) bound = null;
      gl.deleteTexture(texture);
      textures.delete(name);
    },
    // A frame begins: the drawing buffer at `width` × `height` pixels, cleared to the
    // background. It is opaque: after the clear only the colours are written, blended.
    frame(width, height) {
      if (width > 0 && height > 0 && (canvas.width !== width || canvas.height !== height)) {
        canvas.width = width;
        canvas.height = height;
      }
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.colorMask(true, true, true, true);
      gl.clearColor(8 / 255, 12 / 255, 30 / 255, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.colorMask(true, true, true, false);
      gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
      gl.enable(gl.BLEND);
      gl.disable(gl.CULL_FACE);
    },
    // One quad drawn as soon as the context is made, so that the browser prepares its drawing
    // (SwiftShader builds its routines) now rather than in the first frame.
    warmUp() {
      this.texture(-1, 1, 1, new Uint8Array(4));
      const packed = new Float32Array(4 + 3 + 4 * 9);
      packed.set([canvas.width, canvas.height, 1, 3, -1, 0, 1]);
      for (let corner = 0; corner < 4; ++corner) {
        const x = corner & 1;
        const y = corner >> 1;
        packed.set([x, y, x, y, 1, 1, 1, 1, 1], 7 + 9 * corner);
      }
      this.draw(packed);
      this.drop(-1);
    },
    // A frame's quads, packed by the page into one array: the drawing buffer's width and height
    // (0 × 0 where the frame goes on from an earlier piece, else it begins here), the units, how
    // many numbers the runs take, the runs, then the vertices; see frame() and quads().
    draw(packed) {
      if (packed[0] > 0) this.frame(packed[0], packed[1]);
      const runNumbers = packed[3];
      this.quads(packed[2], packed.subarray(4 + runNumbers), packed.subarray(4, 4 + runNumbers));
    },
    // Quads in a square of `units` × `units` units (origin top left, y down) stretched over the
    // viewport: `quadVertices` four vertices each, `runs` (texture name, first quad, quads) a
    // run of them drawn with one texture (0: every quad of it plain).
    quads(units, quadVertices, runs) {
      if (!usable()) return;
      if (units !== projectedUnits) {
        projectedUnits = units;
        const scale = 2 / units;
        gl.uniform4f(projection, scale, -scale, -1, 1);
      }
      gl.bufferSubData(gl.ARRAY_BUFFER, 0, quadVertices);
      for (let i = 0; i + 2 < runs.length; i += 3) {
        const texture = textures.get(runs[i]);
        if (texture && texture !== bound) {
          gl.bindTexture(gl.TEXTURE_2D, texture);
          bound = texture;
        }
        gl.drawElements(gl.TRIANGLES, 6 * runs[i + 2], gl.UNSIGNED_SHORT, 2 * 6 * runs[i + 1]);
      }
    },
  };
}

// Runs batches of the page's requests ([kind, arguments...]) in order. A request that answers
// with a promise (a picture being decoded) holds every later one until it is kept. Of the frames
// waiting, only the latest is drawn: one that a later frame has replaced is left out, while its
// textures are still made. `drawn(tell)` is called once a batch that asks for it has run. With
// `deferred`, what arrives is run a moment later, all at once: a Worker that falls behind the
// page then draws the frame of now, not every frame in between.
function pictureRunner(renderer, drawn, deferred) {
  const later = [];
  let waiting = false;
  let scheduled = false;
  const drawing = (request) => request[0] === 'draw';
  function runAll() {
    scheduled = false;
    if (waiting) return;
    // How many batches ahead the latest frame is.
    let latestFrame = -1;
    later.forEach((batch, at) => { if (batch.requests.some((request) => drawing(request) && request[1][0] > 0)) latestFrame = at; });
    while (later.length) {
      const batch = later[0];
      const requests = batch.requests;
      for (let i = batch.next || 0; i < requests.length; ++i) {
        if (latestFrame > 0 && drawing(requests[i])) continue;
        const answer = renderer[requests[i][0]].apply(renderer, requests[i].slice(1));
        if (answer && typeof answer.then === 'function') {
          batch.next = i + 1;
          waiting = true;
          answer.then(() => {
            waiting = false;
            runAll();
          });
          return;
        }
      }
      later.shift();
      latestFrame -= 1;
      if (batch.tell) drawn(batch.tell);
    }
  }
  return (batch) => {
    // Every picture of the batch starts decoding now, side by side; they go to their textures in turn.
    for (const request of batch.requests) if (request[0] === 'png') request[2] = renderer.decode(request[2]);
    later.push(batch);
    if (!deferred) runAll();
    else if (!scheduled) {
      scheduled = true;
      setTimeout(runAll, 0);
    }
  };
}

// A WebAssembly module compiled as it downloads; from the whole file where the server gives it a
// type other than application/wasm.
async function compileWasm(url) {
  try {
    return await WebAssembly.compileStreaming(fetch(url));
  } catch (streaming) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  // The Worker: the first message brings the canvas, and it answers whether it draws there; every
  // later one is a frame's requests. It says when it has drawn a frame the page asked to hear of.
  // It also compiles the page's WebAssembly for it, which a browser otherwise does partly on the
  // page's main thread, and hands over the compiled module.
  let run = null;
  self.onmessage = ({ data }) => {
    if (data.compile) {
      compileWasm(data.compile).then((module) => self.postMessage({ compiled: data.id, module }),
        (error) => self.postMessage({ compiled: data.id, error: String(error) }));
      return;
    }
    if (data.canvas) {
      let renderer = null;
      try {
        renderer = makePictureRenderer(data.canvas);
      } catch (error) {
        renderer = null;
      }
      if (renderer) {
        renderer.warmUp();
        run = pictureRunner(renderer, (tell) => self.postMessage({ drawn: tell }), true);
      }
      self.postMessage({ ready: !!renderer });
      return;
    }
    if (!run) return;
    run(data instanceof Float32Array ? { requests: [['draw', data]] } : data);
  };
} else if (typeof Module !== 'undefined') {
  // The page's side. Requests gather over a frame and go, when the frame ends, to the Worker, or
  // to a renderer on the page. Until the Worker has said whether it draws they are held, so that
  // a page that has to draw itself after all loses none of them.
  Module['picture'] = (() => {
    const element = typeof document !== 'undefined' ? document.getElementById('picture') : null;
    let worker = null;
    let local = null;       // the runner on the page, when the page draws itself
    let answered = false;
    let failed = false;
    let requests = [];
    let transfers = [];
    let held = [];          // [batch, transfers], before the Worker's answer
    let nextTell = 1;
    const told = new Map(); // what to do once the frames before are drawn
    let compiler = null;    // the Worker that compiles
    let programModule = null;
    let nextCompile = 1;
    const compiling = new Map(); // [resolve, reject, url] of each module the compiler compiles

    const located = (name) => (Module['locateFile'] ? Module['locateFile'](name, '') : name);
    const drawn = (tell) => {
      const then = told.get(tell);
      told.delete(tell);
      if (then) then();
    };

    function drawOnPage() {
      worker = null;
      answered = true;
      // A canvas handed to the Worker is the Worker's: the page draws on a fresh one in its place.
      let canvas = element;
      if (canvas && canvas.dataset.handedOver) {
        canvas = element.cloneNode(false);
        delete canvas.dataset.handedOver;
        element.replaceWith(canvas);
      }
      let renderer = null;
      try {
        renderer = canvas ? makePictureRenderer(canvas) : null;
      } catch (error) {
        renderer = null;
      }
      if (!renderer) {
        failed = true;
        if (Module['_pictureLost']) Module['_pictureLost']();
        return;
      }
      local = pictureRunner(renderer, drawn, false);
      for (const waiting of held) local(waiting[0]);
      held = [];
    }

    function send(batch, moved) {
      if (local) local(batch);
      else if (!worker) return;
      else if (answered) worker.postMessage(batch, moved);
      else held.push([batch, moved]);
    }

    if (element && typeof element.transferControlToOffscreen === 'function' && typeof Worker === 'function' &&
        typeof createImageBitmap === 'function') {
      try {
        const offscreen = element.transferControlToOffscreen();
        element.dataset.handedOver = '1';
        worker = new Worker(located('orvanta-picture.js'));
        worker.onmessage = ({ data }) => {
          if ('ready' in data) {
            if (!data.ready) {
              drawOnPage();
              return;
            }
            answered = true;
            for (const waiting of held) worker.postMessage(waiting[0], waiting[1]);
            held = [];
          } else if (data.drawn) {
            drawn(data.drawn);
          }
        };
        worker.onerror = (event) => {
          event.preventDefault();
          if (!answered) drawOnPage();
        };
        // The compiler fetches and compiles while the picture's Worker makes its WebGL context.
        compiler = new Worker(located('orvanta-picture.js'));
        compiler.onmessage = ({ data }) => {
          const waiting = compiling.get(data.compiled);
          compiling.delete(data.compiled);
          if (data.module) waiting[0](data.module);
          else waiting[1](new Error(data.error));
        };
        compiler.onerror = (event) => {
          event.preventDefault();
          // Whatever it was compiling is compiled here instead.
          compiler = null;
          for (const waiting of compiling.values()) compileWasm(waiting[2]).then(waiting[0], waiting[1]);
          compiling.clear();
        };
        programModule = compile(located('orvanta.wasm'));
        worker.postMessage({ canvas: offscreen }, [offscreen]);
      } catch (error) {
        drawOnPage();
      }
    } else {
      drawOnPage();
    }

    // The program's own module, compiled by the compiler where there is one, from the start.
    Module['instantiateWasm'] = (imports, receive) => {
      (programModule || compile(located('orvanta.wasm'))).then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((error) => {
          // As the glue's own loading does.
          console.warn(`orvanta: failed to prepare the program: ${error}`);
          if (typeof abort === 'function') abort(error);
        });
      return {};
    };

    function compile(url) {
      if (!compiler) return compileWasm(url);
      return new Promise((resolve, reject) => {
        const id = nextCompile++;
        compiling.set(id, [resolve, reject, url]);
        compiler.postMessage({ compile: url, id });
      });
    }

    return {
      // A promise of the WebAssembly module at `url`, compiled off the main thread where it can be.
      compile,
      // Whether anything draws (as far as is known yet: a Worker may still find it cannot).
      usable: () => !failed,
      // What the program hands over is copied: its memory moves on.
      texture: (name, width, height, pixels) => {
        const copy = pixels.slice();
        requests.push(['texture', name, width, height, copy]);
        transfers.push(copy.buffer);
      },
      png: (name, bytes) => {
        const copy = bytes.slice();
        requests.push(['png', name, copy]);
        transfers.push(copy.buffer);
      },
      drop: (name) => requests.push(['drop', name]),
      // Quads in a square of `units` units, four `vertices` each, in `runs` (texture name, first
      // quad, quads), on a drawing buffer of `width` × `height` cleared first (0 × 0: the frame
      // goes on); packed for the renderer's draw().
      draw: (width, height, units, vertices, runs) => {
        const packed = new Float32Array(4 + runs.length + vertices.length);
        packed[0] = width;
        packed[1] = height;
        packed[2] = units;
        packed[3] = runs.length;
        packed.set(runs, 4);
        packed.set(vertices, 4 + runs.length);
        requests.push(['draw', packed]);
        transfers.push(packed.buffer);
      },
      // The frame's requests are all there. A frame that is only its quads, as most are, goes
      // to the Worker as its one array.
      present: () => {
        if (requests.length === 0) return;
        if (worker && answered && requests.length === 1 && requests[0][0] === 'draw') worker.postMessage(requests[0][1], transfers);
        else send({ requests }, transfers);
        requests = [];
        transfers = [];
      },
      // `then` runs once every frame presented so far is drawn.
      afterDrawn: (then) => {
        const tell = nextTell++;
        told.set(tell, then);
        send({ requests: [], tell }, []);
      },
    };
  })();
}
