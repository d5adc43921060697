// Every command of the workspace: its name, what it does, where it lives and its factory keys.
// Texts are Spanish and translated when shown.

export type SectionId = 'archivo' | 'editar' | 'ver' | 'boceto' | 'despiece';

export interface Section {
  id: SectionId;
  nombre: string;
}

export const kSections: readonly Section[] = [
  { id: 'archivo', nombre: 'Archivo' },
  { id: 'editar', nombre: 'Editar' },
  { id: 'ver', nombre: 'Ver y mirar' },
  { id: 'boceto', nombre: 'Boceto 2D' },
  { id: 'despiece', nombre: 'Despiece y corte' },
];

/** The commands whose keys the user may change, in the order that settles a tie. */
export const kBindingIds = [
  'guardar',
  'deshacer',
  'rehacer',
  'eliminar',
  'apoyar',
  'cruzar',
  'emparejar',
  'mover',
  'girar',
] as const;
export type BindingId = (typeof kBindingIds)[number];

/** How a rebindable command is called in conflict messages. */
export const kBindingNames: Readonly<Record<BindingId, string>> = {
  guardar: 'Guardar',
  deshacer: 'Deshacer',
  rehacer: 'Rehacer',
  eliminar: 'Eliminar',
  apoyar: 'Apoyar',
  cruzar: 'Cruzar',
  emparejar: 'Emparejar puntos',
  mover: 'Mover',
  girar: 'Girar',
};

export interface Command {
  id: string;
  seccion: SectionId;
  nombre: string;
  hace: string;
  donde: string;
  teclas?: readonly string[];
  reatable?: BindingId;
}

/** The name of the two-key sequence A then L; never a key combination. */
export const kSequenceAL = 'A-L';

type Row = [id: string, nombre: string, hace: string, donde: string, teclas?: string[]];

function section(seccion: SectionId, rows: Row[]): Command[] {
  return rows.map(([id, nombre, hace, donde, teclas]) => {
    const command: Command = { id, seccion, nombre, hace, donde };
    if (teclas) command.teclas = teclas;
    if ((kBindingIds as readonly string[]).includes(id)) command.reatable = id as BindingId;
    return command;
  });
}

const kMenuArchivo = 'Menú Archivo';
const kExportar = 'Menú Exportar · barra de Despiece';
const kBarraVisor = 'Barra del visor';
const kCaja = 'Caja de herramientas';
const kBarraDespiece = 'Barra de Despiece';

export const kCatalogue: readonly Command[] = [
  ...section('archivo', [
    ['nuevo', 'Nuevo', 'Empieza un modelo en blanco.', kMenuArchivo],
    [
      'abrir',
      'Abrir…',
      'Explorador de proyectos: recientes, carpetas y vista previa; o un .varkel de la PC.',
      kMenuArchivo,
    ],
    [
      'guardar',
      'Guardar',
      'Guarda el modelo en la biblioteca, con su vista previa.',
      kMenuArchivo,
      ['Ctrl+S'],
    ],
    [
      'guardar-como',
      'Guardar como…',
      'Abre el explorador para elegir la carpeta y el nombre; guarda una copia nueva ahí.',
      kMenuArchivo,
    ],
    [
      'descargar',
      'Descargar .varkel',
      'Baja el modelo como archivo, para llevarlo a otra máquina.',
      kMenuArchivo,
    ],
    [
      'importar',
      'Importar SVG/DXF…',
      'Trae los contornos de un archivo de otro programa; cada uno entra como una pieza.',
      kMenuArchivo,
    ],
    [
      'exportar-svg',
      'Plancha SVG',
      'Baja la plancha con el kerf ya compensado. Desde otra vista lleva al Despiece y no baja nada.',
      kExportar,
    ],
    [
      'exportar-dxf',
      'Plancha DXF',
      'Lo mismo en DXF, que es lo que leen las máquinas más viejas.',
      kExportar,
    ],
    [
      'exportar-png',
      'Imagen PNG (vista 3D)',
      'La vista 3D tal como se ve, al doble de resolución y con fondo transparente: para mostrar el diseño.',
      'Menú Exportar',
    ],
    [
      'exportar-pdf',
      'Informe PDF',
      'La plancha con sus medidas, para llevarla impresa al taller.',
      kExportar,
    ],
  ]),
  ...section('editar', [
    [
      'deshacer',
      'Deshacer',
      'Vuelve atrás el último cambio del modelo.',
      'Menú Editar · barra superior',
      ['Ctrl+Z'],
    ],
    [
      'rehacer',
      'Rehacer',
      'Repite lo deshecho.',
      'Menú Editar · barra superior',
      ['Ctrl+Shift+Z', 'Ctrl+Y'],
    ],
    [
      'eliminar',
      'Eliminar',
      'Borra lo elegido. En Boceto borra la figura o el punto, no la pieza.',
      'Teclado · menú del árbol',
      ['Supr', 'Retroceso'],
    ],
    [
      'seleccionar-todo',
      'Seleccionar todo',
      'Elige todas las piezas visibles; en Boceto, todas las figuras.',
      'Teclado',
      ['Ctrl+A'],
    ],
    [
      'apoyar',
      'Apoyar',
      'Acomoda una pieza sobre la cara de otra. Elegí las dos: la segunda se corre hasta tocar, sin girar.',
      'Menú Editar',
      ['P'],
    ],
    [
      'cruzar',
      'Cruzar',
      'Declara un cruce entre dos piezas que se atraviesan. No las mueve: escribe la unión en el documento.',
      'Menú Editar',
      ['U'],
    ],
    [
      'emparejar',
      'Emparejar puntos',
      'Alinea dos piezas usando dos puntos marcados. El primero se mueve hasta el segundo. Sin los dos puntos, A-L abre Alinear caras.',
      'Menú Editar',
      [kSequenceAL],
    ],
    [
      'comandos',
      'Comandos…',
      'Todo lo que el programa sabe hacer, con su tecla y dónde vive.',
      'Menú Editar',
    ],
    [
      'fusionar',
      'Fusionar',
      'Dos placas del mismo plano salen como una sola pieza.',
      'Barra del visor · modo avanzado',
    ],
    [
      'alinear-caras',
      'Alinear caras',
      'Tocá la cara de referencia y después la que se mueve; queda en el mismo plano.',
      kBarraVisor,
      [kSequenceAL],
    ],
    [
      'repetir',
      'Repetir',
      'La pieza elegida, otras tantas veces; editando el original cambian todas.',
      kBarraVisor,
    ],
    [
      'matriz',
      'Matriz',
      'Repite la figura del boceto en grilla, alrededor de un centro o sobre un trazo, con un panel que se ve en vivo.',
      'Caja de herramientas de Boceto',
    ],
    [
      'modulo-arco',
      'Módulo en arco',
      'Reparte la figura o el grupo tangente a un arco.',
      kBarraVisor,
    ],
    [
      'pared-curva',
      'Pared curva',
      'Levanta una pared sobre la curva del boceto: lo dibujado es la cara exterior. La altura se cambia después en el panel; en el despiece sale plana, con hendiduras sólo en las curvas.',
      'Barra de Boceto',
    ],
    [
      'agrupar',
      'Agrupar · Desagrupar',
      'Mete lo elegido en un sub-ensamblaje, o lo saca.',
      'Panel Capas',
    ],
  ]),
  ...section('ver', [
    ['mover', 'Mover', 'Manipulador de traslación, de a 1 mm.', kBarraVisor, ['M']],
    ['girar', 'Girar', 'Manipulador de rotación, de a 15 grados.', kBarraVisor, ['R']],
    ['mirar', 'Mirar', 'Suelta el manipulador y deja la cámara libre.', kBarraVisor, ['Esc']],
    [
      'encuadrar',
      'Encuadrar',
      'Acomoda la cámara para que entre todo el modelo. No lo toca.',
      'Menú Ver · botón sobre el visor',
      ['E'],
    ],
    [
      'montaje',
      'Montaje',
      'Recorre el armado paso a paso, y de ahí se exporta la guía en PDF o vídeo.',
      'Menú Ver · botón sobre el visor',
    ],
    [
      'aislar',
      'Aislar',
      'Deja a la vista sólo lo elegido. No toca el modelo.',
      'Menú Ver · barra del visor · árbol',
    ],
    [
      'ocultar',
      'Ocultar',
      'Esconde lo elegido por esta sesión. No toca el modelo.',
      'Menú Ver · barra del visor · árbol',
    ],
    [
      'mostrar-todo',
      'Mostrar todo',
      'Devuelve a la vista todo lo que se había escondido.',
      'Menú Ver · barra del visor · árbol',
    ],
    [
      'ver-a-traves',
      'Ver a través',
      'Baja la opacidad de todo para mirar adentro. El menú lo prende y lo apaga; el deslizador ajusta.',
      'Menú Ver · barra del visor',
    ],
    [
      'despliegue',
      'Despliegue',
      'Separa las piezas en el aire sin moverlas en el modelo.',
      'Menú Ver · barra del visor',
    ],
    [
      'plancha',
      'Acostar en la plancha',
      'Acuesta cada pieza en su lugar del nido, sin cambiar el modelo.',
      'Menú Ver · barra del visor',
    ],
    [
      'apertura',
      'Apertura',
      'Abre lo que se abre: abatible gira sobre su eje, corredera corre.',
      'Sobre el visor, si el modelo lo tiene',
    ],
    ['propiedades', 'Propiedades', 'Muestra o esconde la columna de la izquierda.', 'Menú Ver'],
    ['biblioteca', 'Biblioteca', 'Muestra o esconde la columna de la derecha.', 'Menú Ver'],
    [
      'tema',
      'Tema claro u oscuro',
      'El programa arranca siguiendo al sistema hasta que alguien opina.',
      'Menú Preferencias',
    ],
    [
      'modo',
      'Modo básico o avanzado',
      'El modo básico esconde los controles que casi nunca se tocan.',
      'Menú Preferencias',
    ],
    [
      'idioma',
      'Idioma',
      'Cambia el idioma de la interfaz entre español e inglés.',
      'Menú Preferencias',
    ],
  ]),
  ...section('boceto', [
    [
      'puntero',
      'Selección · Selección directa',
      'La flecha llena mueve figuras enteras; la hueca, puntos y manijas, y con un rectángulo elige varios puntos.',
      kCaja,
    ],
    [
      'figuras',
      'Línea · Rectángulo · Círculo · Polígono',
      'Las figuras de base. Un clic sin arrastrar pide medidas exactas.',
      kCaja,
    ],
    [
      'curvas',
      'Pluma · Arco 3P · Trazo',
      'Curva por manijas, arco por tres puntos, y trazo que pasa por los puntos.',
      kCaja,
    ],
    [
      'puntos',
      'Añadir · Quitar punto',
      'Suma un punto sobre el trazo, o saca el que se toca.',
      kCaja,
    ],
    [
      'chaflan',
      'Chaflán · Offset',
      'Redondea o corta la esquina; saca un contorno paralelo.',
      kCaja,
    ],
    [
      'buscatrazos',
      'Buscatrazos',
      'Unir figuras, menos frente, intersecar y excluir. Pide dos figuras o más.',
      kCaja,
    ],
    [
      'transformar',
      'Espejo · Girar · Escalar',
      'Transforma lo elegido; puede dejar el original y agregar el resultado.',
      kCaja,
    ],
    [
      'anotar',
      'Cota · Texto · Referencia',
      'Anotar: una medida, un rótulo que se corta, o una foto para calcar.',
      kCaja,
    ],
    [
      'ayudas',
      'Imanes · Hoja visible',
      'Pegar los puntos a la geometría; ver el límite real de la plancha.',
      kCaja,
    ],
    [
      'grilla',
      'Grilla',
      'Cuánto mide un cuadro, en mm. No cambia con el zoom.',
      'Barra contextual',
    ],
    [
      'cancelar',
      'Cancelar',
      'Abandona el comando a medio hacer y vuelve al puntero.',
      'Teclado',
      ['Esc'],
    ],
  ]),
  ...section('despiece', [
    [
      'optimizar',
      'Optimizar',
      'Prueba otros acomodos del nido y muestra el resultado antes de aplicarlo.',
      kBarraDespiece,
    ],
    [
      'revisar',
      'Revisar',
      'Qué se hizo, qué se negó y por qué. Se lee antes de mandar a cortar.',
      kBarraDespiece,
    ],
    ['bajar', 'SVG · DXF · PDF', 'Baja esta plancha, con el kerf ya compensado.', kBarraDespiece],
    [
      'calibrar',
      'Calibrar',
      'Ajusta el kerf midiendo un corte de prueba.',
      'Panel izquierdo, en Despiece',
    ],
    [
      'elegir-plancha',
      'Elegir plancha',
      'Cambia de plancha cuando hay más de una.',
      kBarraDespiece,
    ],
  ]),
];

const kById = new Map(kCatalogue.map((c) => [c.id, c]));

export function command(id: string): Command | undefined {
  return kById.get(id);
}

/** The menus' entries by menu, in order. */
export const kMenus = {
  archivo: ['nuevo', 'abrir', 'guardar', 'guardar-como', 'descargar', 'importar'],
  editar: ['deshacer', 'rehacer', 'apoyar', 'cruzar', 'emparejar', 'comandos'],
  ver: [
    'encuadrar',
    'montaje',
    'aislar',
    'ocultar',
    'mostrar-todo',
    'ver-a-traves',
    'despliegue',
    'plancha',
    'propiedades',
    'biblioteca',
  ],
  preferencias: ['tema', 'modo', 'idioma'],
  exportar: ['exportar-svg', 'exportar-dxf', 'exportar-pdf', 'exportar-png'],
} as const;

/**
 * Checks the catalogue against the menus when the program starts; a failure is a programming
 * mistake, never something a user can cause.
 */
export function verifyCatalogue(
  catalogue: readonly Command[] = kCatalogue,
  menus: Readonly<Record<string, readonly string[]>> = kMenus,
): void {
  for (const c of catalogue) {
    if (c.reatable && !(c.teclas && c.teclas.length > 0)) {
      throw new Error(`el catalogo no dice las teclas de fabrica de «${c.id}»`);
    }
  }
  const ids = new Set(catalogue.map((c) => c.id));
  for (const entries of Object.values(menus)) {
    for (const id of entries) {
      if (!ids.has(id)) throw new Error(`el menu pide «${id}», que no esta en el catalogo`);
    }
  }
}
